import { useRef, useState } from "react";
import { ChevronDown, ChevronUp, Shuffle, Upload } from "lucide-react";
import { Badge, Button, Card, CardBody, CardHeader, pastelCardStyle, SELECT_FOCUS_OUTLINE } from "../app/kit";
import { readTextFile, titleFromFileName } from "../app/textFile";
import { countExamWords, type ExamPassage } from "./passages";

export type PassageSource = "preset" | "custom";

const PREVIEW_CHARS = 320;

export interface ExamPassageCardProps {
  hindi: boolean;
  passages: readonly ExamPassage[];
  index: number;
  onIndex: (index: number) => void;
  gridShown: boolean;
  onGridShown: (shown: boolean) => void;
  filter: string;
  onFilter: (filter: string) => void;
  source: PassageSource;
  onSource: (source: PassageSource) => void;
  customTitle: string;
  onCustomTitle: (title: string) => void;
  customText: string;
  onCustomText: (text: string) => void;
  runMinutes: number;
}

function matches(passage: ExamPassage, needle: string): boolean {
  return (
    needle === "" ||
    passage.title.toLowerCase().includes(needle) ||
    passage.topic.toLowerCase().includes(needle) ||
    passage.text.toLowerCase().includes(needle)
  );
}

function PassageGrid({
  hindi,
  passages,
  index,
  onIndex,
  filter,
  onFilter,
}: Pick<ExamPassageCardProps, "hindi" | "passages" | "index" | "onIndex" | "filter" | "onFilter">) {
  const needle = filter.trim().toLowerCase();
  return (
    <div className="flex flex-col gap-2">
      <input
        type="search"
        value={filter}
        onChange={(e) => onFilter(e.target.value)}
        placeholder="Filter passages by title, topic, or words..."
        aria-label="Filter passages"
        className="rounded-lg border border-surface-200 px-3 py-1.5 text-sm focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30"
      />
      <div className="grid max-h-72 grid-cols-1 gap-2 overflow-y-auto pr-1 sm:grid-cols-2 xl:grid-cols-3">
        {passages.map((passage, position) =>
          matches(passage, needle) ? (
            <button
              key={passage.id}
              type="button"
              onClick={() => onIndex(position)}
              aria-pressed={position === index}
              className={`flex cursor-pointer flex-col items-start gap-1 rounded-lg border p-2.5 text-left ${
                position === index ? "border-forest-700 bg-forest-50 ring-1 ring-forest-700" : pastelCardStyle(position)
              }`}
            >
              <span className="flex flex-wrap items-center gap-1.5">
                <Badge tone={position === index ? "forest" : "neutral"}>#{position + 1}</Badge>
                <span lang={hindi ? "hi" : undefined} className={`text-[11px] text-gray-500 ${hindi ? "font-hindi" : ""}`}>{passage.topic}</span>
              </span>
              <span lang={hindi ? "hi" : undefined} className={`text-xs font-semibold text-gray-900 ${hindi ? "font-hindi" : ""}`}>{passage.title}</span>
            </button>
          ) : null,
        )}
      </div>
    </div>
  );
}

function PresetSource(props: ExamPassageCardProps) {
  const { hindi, passages, index, onIndex, gridShown, onGridShown, runMinutes } = props;
  const current = passages[index] ?? passages[0];
  const text = current.text.trim();
  const font = hindi ? "font-hindi" : "";
  const lang = hindi ? "hi" : undefined;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label="Select exam passage"
          value={passages[index] ? index : 0}
          onChange={(e) => onIndex(Number(e.target.value))}
          className={`min-w-0 flex-1 rounded-lg border border-surface-200 bg-white px-2 py-1.5 text-sm focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30 ${SELECT_FOCUS_OUTLINE} ${font}`}
        >
          {passages.map((passage, position) => (
            <option key={passage.id} value={position}>
              {`#${position + 1}: ${passage.title} (${passage.topic})`}
            </option>
          ))}
        </select>
        <Button
          variant="outline"
          size="sm"
          icon={<Shuffle size={14} aria-hidden="true" />}
          onClick={() => onIndex(Math.floor(Math.random() * passages.length))}
        >
          Random
        </Button>
        <Button
          variant="outline"
          size="sm"
          aria-expanded={gridShown}
          icon={gridShown ? <ChevronUp size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
          onClick={() => onGridShown(!gridShown)}
        >
          {gridShown ? "Hide Grid" : "Browse All"}
        </Button>
      </div>
      <div className="flex flex-col gap-2 rounded-lg border border-surface-200 bg-surface-50 p-3" data-testid="passage-preview">
        <div className="flex flex-wrap items-center gap-2">
          <Badge tone="forest">Passage #{(passages[index] ? index : 0) + 1}</Badge>
          <Badge tone="neutral">
            <span className={font} lang={lang}>{current.topic}</span>
          </Badge>
          <span className="text-xs text-gray-500">
            ~{countExamWords(text)} base words (auto-looped for {runMinutes}m)
          </span>
        </div>
        <p className={`text-sm font-semibold text-gray-900 ${font}`} lang={lang}>{current.title}</p>
        <p className={`text-sm leading-relaxed text-gray-700 ${font}`} lang={lang} data-selectable="true">
          {text.length > PREVIEW_CHARS ? `${text.slice(0, PREVIEW_CHARS)}...` : text}
        </p>
      </div>
      {gridShown && <PassageGrid {...props} />}
    </div>
  );
}

function CustomSource({ hindi, customTitle, onCustomTitle, customText, onCustomText }: ExamPassageCardProps) {
  const picker = useRef<HTMLInputElement>(null);
  const [importMessage, setImportMessage] = useState<string | null>(null);
  const trimmed = customText.trim();
  const font = hindi ? "font-hindi" : "";

  const onFile = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    // Reset at once, so that choosing the same file again still reports a change.
    input.value = "";
    if (!file) return;
    onCustomTitle(titleFromFileName(file.name));
    const read = await readTextFile(file);
    if (read.ok) {
      onCustomText(read.text.trim());
      setImportMessage(null);
    } else {
      setImportMessage(read.message);
    }
  };

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <input
          type="text"
          value={customTitle}
          onChange={(e) => onCustomTitle(e.target.value)}
          placeholder="Custom passage title"
          aria-label="Custom passage title"
          className={`min-w-0 flex-1 rounded-lg border border-surface-200 px-3 py-1.5 text-sm focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30 ${font}`}
        />
        <Button
          variant="outline"
          size="sm"
          icon={<Upload size={14} aria-hidden="true" />}
          onClick={() => picker.current?.click()}
        >
          Upload .txt
        </Button>
        <input
          ref={picker}
          type="file"
          accept=".txt,text/plain"
          className="hidden"
          data-testid="custom-passage-file"
          onChange={(e) => void onFile(e.currentTarget)}
        />
      </div>
      {importMessage !== null && (
        <p className="text-xs text-red-700" role="alert">
          {importMessage}
        </p>
      )}
      <textarea
        rows={8}
        value={customText}
        onChange={(e) => onCustomText(e.target.value)}
        placeholder="Paste your English or Hindi exam passage here, or upload a .txt file above..."
        aria-label="Custom passage text"
        className={`w-full rounded-lg border border-surface-200 px-3 py-2 text-sm leading-relaxed focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30 ${font}`}
      />
      <div className="flex flex-wrap items-center justify-between gap-2">
        <span className="text-xs text-gray-500 tabular-nums">
          {`Words: ${countExamWords(trimmed)} • Characters: ${trimmed.length}`}
        </span>
        {trimmed !== "" && (
          <Button variant="ghost" size="sm" onClick={() => onCustomText("")}>
            Clear Text
          </Button>
        )}
      </div>
    </div>
  );
}

export function ExamPassageCard(props: ExamPassageCardProps) {
  const { passages, source, onSource } = props;
  const sourceButton = (value: PassageSource, label: string) => (
    <button
      type="button"
      aria-pressed={source === value}
      onClick={() => onSource(value)}
      className={`cursor-pointer rounded-md px-3 py-1 text-xs font-medium ${
        source === value ? "bg-forest-800 text-white" : "text-gray-700 hover:bg-surface-100"
      }`}
    >
      {label}
    </button>
  );
  return (
    <Card>
      <CardHeader
        title={`2. Select Exam Passage (${passages.length} Available)`}
        subtitle="Pick a preset topic, Random, or paste/upload your own .txt"
        action={
          <div className="flex rounded-lg border border-surface-200 p-0.5" role="group" aria-label="Passage source">
            {sourceButton("preset", "Exam Passages")}
            {sourceButton("custom", "Custom / .txt")}
          </div>
        }
      />
      <CardBody>{source === "preset" ? <PresetSource {...props} /> : <CustomSource {...props} />}</CardBody>
    </Card>
  );
}
