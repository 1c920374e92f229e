import { useState, type ReactNode } from "react";
import { ArrowLeft, Clock, Play } from "lucide-react";
import { Button, Card, CardBody, CardHeader } from "../app/kit";
import { isRepeatClick } from "../app/repeatClick";
import { LAYOUT_LABELS } from "../typing/layoutIds";
import { ExamEmblem } from "./ExamEmblem";
import {
  BACKSPACE_OPTIONS,
  DURATION_CHOICES,
  HIGHLIGHT_OPTIONS,
  chooseBackspace,
  fieldNumber,
  minutesOf,
  setCorrection,
  type SetupState,
} from "./examSetup";
import {
  KEYSTROKE_LIMIT_MAX,
  KEYSTROKE_LIMIT_MIN,
  WORD_LIMIT_MAX,
  WORD_LIMIT_MIN,
} from "./examRun";
import { languageTag, officialMinutes, presetFamily, type ExamPreset } from "./presets";

export function OptionButton({
  on,
  onClick,
  children,
  icon,
}: {
  on: boolean;
  onClick: () => void;
  children: ReactNode;
  icon?: ReactNode;
}) {
  return (
    <Button size="sm" variant={on ? "primary" : "outline"} aria-pressed={on} onClick={onClick} icon={icon}>
      {children}
    </Button>
  );
}

function Tick({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="inline-flex cursor-pointer items-center gap-2 text-sm text-gray-800">
      <input
        type="checkbox"
        className="h-4 w-4 accent-forest-700"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
      />
      {label}
    </label>
  );
}

/** A number field that keeps what is typed (an emptied field stores 0) and follows outside changes. */
function NumberField({
  label,
  value,
  min,
  max,
  disabled,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  max: number;
  disabled: boolean;
  onChange: (value: number) => void;
}) {
  const [draft, setDraft] = useState(String(value));
  if (fieldNumber(draft) !== value) setDraft(String(value));
  return (
    <input
      type="number"
      aria-label={label}
      min={min}
      max={max}
      disabled={disabled}
      value={draft}
      onChange={(e) => {
        setDraft(e.target.value);
        onChange(fieldNumber(e.target.value));
      }}
      className="w-28 rounded-lg border border-surface-200 px-2 py-1 text-sm tabular-nums focus:border-forest-700 focus:outline-none focus:ring-2 focus:ring-forest-700/30 disabled:bg-surface-100 disabled:text-gray-400"
    />
  );
}

function ControlGroup({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-2">
      <p className="text-xs font-semibold tracking-wide text-gray-500 uppercase">{title}</p>
      <div className="flex flex-wrap items-center gap-2">{children}</div>
    </div>
  );
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg border border-surface-200 bg-surface-50 px-3 py-2">
      <p className="text-[11px] font-semibold tracking-wide text-gray-500 uppercase">{label}</p>
      <p className="text-base font-bold text-gray-900 tabular-nums">{value}</p>
    </div>
  );
}

export function PresetSummary({ preset }: { preset: ExamPreset }) {
  const minutes = officialMinutes(preset);
  return (
    <Card>
      <CardBody className="flex flex-col gap-4">
        <div className="flex items-start gap-4">
          <ExamEmblem emblem={preset.emblem} langTag={languageTag(preset)} />
          <div className="min-w-0">
            <div className="flex flex-wrap items-center gap-2">
              <span className="text-[11px] font-semibold tracking-wider text-gray-500 uppercase">{preset.authority}</span>
              <span className="rounded-full bg-forest-100 px-2 py-0.5 text-[11px] font-medium text-forest-900">
                {LAYOUT_LABELS[preset.layoutId]}
              </span>
            </div>
            <h2 className="text-lg font-bold text-gray-900">{preset.name}</h2>
            <p className="text-sm text-gray-600">
              {`Official ${preset.authority} pattern • Target ${preset.minWpm} WPM at ${preset.minAccuracy}% accuracy • Backspace ${
                preset.allowBackspace ? "Enabled" : "Disabled"
              }.`}
            </p>
          </div>
        </div>
        <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
          <Tile label="Min Speed" value={`${preset.minWpm} WPM`} />
          <Tile label="Accuracy" value={`${preset.minAccuracy}%`} />
          <Tile label="Official Time" value={`${minutes} min`} />
          <Tile label="Backspace" value={preset.allowBackspace ? "Allowed" : "Disabled"} />
        </div>
      </CardBody>
    </Card>
  );
}

export interface ExamSetupViewProps {
  preset: ExamPreset;
  setup: SetupState;
  onSetup: (setup: SetupState) => void;
  keyboardShown: boolean;
  onKeyboardShown: (on: boolean) => void;
  runMinutes: number;
  canStart: boolean;
  onStart: () => void;
  onBack: () => void;
  passageCard: ReactNode;
}

export function ExamSetupView({
  preset,
  setup,
  onSetup,
  keyboardShown,
  onKeyboardShown,
  runMinutes,
  canStart,
  onStart,
  onBack,
  passageCard,
}: ExamSetupViewProps) {
  const set = (change: Partial<SetupState>) => onSetup({ ...setup, ...change });
  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-3">
        <Button variant="outline" size="sm" icon={<ArrowLeft size={14} aria-hidden="true" />} onClick={onBack}>
          Back to All Exams
        </Button>
        <p className="text-sm text-gray-600">
          {`Exam Practice › ${presetFamily(preset)} › `}
          <strong className="text-gray-900">{preset.name}</strong>
        </p>
      </div>

      <PresetSummary preset={preset} />

      <Card>
        <CardHeader title="1. Session Length & Exam Rules" subtitle="Choose duration, backspace, highlight & scrollbar" />
        <CardBody className="flex flex-col gap-4">
          <div className="grid gap-4 lg:grid-cols-2">
            <ControlGroup title="Session Length">
              {DURATION_CHOICES.map((choice) => (
                <OptionButton
                  key={choice}
                  on={setup.duration === choice}
                  onClick={() => set({ duration: choice })}
                  icon={<Clock size={14} aria-hidden="true" />}
                >
                  {choice === "official" ? `Official (${officialMinutes(preset)}m)` : `${minutesOf(choice)}m`}
                </OptionButton>
              ))}
            </ControlGroup>
            <ControlGroup title="Backspace Options">
              {BACKSPACE_OPTIONS.map(([mode, label]) => (
                <OptionButton
                  key={mode}
                  on={setup.backspaceMode === mode}
                  onClick={() => onSetup(chooseBackspace(setup, mode))}
                >
                  {label}
                </OptionButton>
              ))}
            </ControlGroup>
            <ControlGroup title="Highlight Options">
              {HIGHLIGHT_OPTIONS.map(([mode, label]) => (
                <OptionButton key={mode} on={setup.highlightMode === mode} onClick={() => set({ highlightMode: mode })}>
                  {label}
                </OptionButton>
              ))}
            </ControlGroup>
            <ControlGroup title="Scrollbar & Keyboard">
              <Tick label="Scrollbar" checked={setup.showScrollbar} onChange={(on) => set({ showScrollbar: on })} />
              <Tick label="Auto Scroll" checked={setup.autoScroll} onChange={(on) => set({ autoScroll: on })} />
              <Tick label="Keyboard" checked={keyboardShown} onChange={onKeyboardShown} />
            </ControlGroup>
          </div>
          <Button
            size="lg"
            className="w-full"
            disabled={!canStart}
            onClick={(event) => !isRepeatClick(event) && onStart()}
            icon={<Play size={16} aria-hidden="true" />}
          >
            {`Start Exam Simulation (${runMinutes} min)`}
          </Button>
        </CardBody>
      </Card>

      {passageCard}

      <Card>
        <CardHeader
          title="3. Paragraph & Word Processing Mode"
          subtitle="Optional word/keystroke limits and SSC/Court/Steno mode"
        />
        <CardBody className="flex flex-col gap-4">
          <div className="grid gap-4 md:grid-cols-2">
            <ControlGroup title="Word Limit">
              <Tick label="Word Limit" checked={setup.applyWordLimit} onChange={(on) => set({ applyWordLimit: on })} />
              <NumberField
                label="Word limit value"
                value={setup.wordLimit}
                min={WORD_LIMIT_MIN}
                max={WORD_LIMIT_MAX}
                disabled={!setup.applyWordLimit}
                onChange={(value) => set({ wordLimit: value })}
              />
              <span className="text-xs text-gray-500">min 50, max 1500</span>
            </ControlGroup>
            <ControlGroup title="Keystroke Limit">
              <Tick
                label="Keystroke Limit"
                checked={setup.applyKeystrokeLimit}
                onChange={(on) => set({ applyKeystrokeLimit: on })}
              />
              <NumberField
                label="Keystroke limit value"
                value={setup.keystrokeLimit}
                min={KEYSTROKE_LIMIT_MIN}
                max={KEYSTROKE_LIMIT_MAX}
                disabled={false}
                onChange={(value) => set({ keystrokeLimit: value })}
              />
              <span className="text-xs text-gray-500">min 200, max 50000</span>
            </ControlGroup>
          </div>
          <div className="flex flex-wrap gap-x-5 gap-y-2">
            <Tick
              label="SSC/Court UI"
              checked={setup.wordProcessorMode}
              onChange={(on) => set({ wordProcessorMode: on })}
            />
            <Tick label="Paragraphs" checked={setup.allowParagraphs} onChange={(on) => set({ allowParagraphs: on })} />
            <Tick label="Allow Tabs" checked={setup.allowTabs} onChange={(on) => set({ allowTabs: on })} />
            <Tick label="Correction" checked={setup.allowCorrection} onChange={(on) => onSetup(setCorrection(setup, on))} />
          </div>
        </CardBody>
      </Card>
    </div>
  );
}
