import { Printer } from "lucide-react";
import { useMemo, useRef } from "react";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { printDocument } from "../app/printDocument";
import { useScrollTabStop } from "../app/useScrollTabStop";
import type { TypingSnapshot } from "./engine";
import { compareWords } from "./wordComparison";

export interface WordComparisonCardProps {
  snapshot: TypingSnapshot;
  isHindi?: boolean;
}

export function WordComparisonCard({ snapshot, isHindi = false }: WordComparisonCardProps) {
  const words = useMemo(() => compareWords(snapshot), [snapshot]);
  const chipsRef = useRef<HTMLDivElement>(null);
  const chipsTabIndex = useScrollTabStop(chipsRef, words);
  if (words.length === 0) return null;
  // On the chips, not the box: its name is English.
  const lang = isHindi ? "hi" : undefined;
  const mistakes = words.filter((word) => !word.isCorrect).length;
  const correct = words.length - mistakes;
  return (
    <Card>
      <CardHeader
        title="Word-by-Word Comparison (Expected vs Typed)"
        subtitle="Review exact mistakes and skipped/wrong characters"
        action={
          <div className="flex items-center gap-2">
            <Badge tone="emerald">Correct: {correct}</Badge>
            <Badge tone={mistakes > 0 ? "amber" : "neutral"}>Mistakes: {mistakes}</Badge>
            <Button
              size="sm"
              variant="outline"
              className="no-print"
              icon={<Printer size={14} aria-hidden="true" />}
              onClick={() => printDocument("Word Comparison")}
            >
              Print / PDF
            </Button>
          </div>
        }
      />
      <CardBody>
        <div
          // Printed as lines of inline chips: WebKit does not grow a wrapping flex box that a page break
          // splits, and its last rows went under the page's footer.
          // A word longer than the line breaks inside its chip rather than run past the card (and off the paper).
          ref={chipsRef}
          tabIndex={chipsTabIndex}
          aria-label={chipsTabIndex === undefined ? undefined : "Word-by-Word Comparison (Expected vs Typed)"}
          role={chipsTabIndex === undefined ? undefined : "region"}
          className={`word-chips flex flex-wrap gap-2 leading-relaxed max-h-56 overflow-y-auto focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-forest-700 [&>span]:max-w-full [&>span]:[overflow-wrap:anywhere] print:block print:max-h-none print:overflow-visible [&>span]:print:mr-2 [&>span]:print:mb-2 [&>span]:print:inline-block [&>span]:print:break-inside-avoid [&>span]:print:align-top ${
            isHindi ? "font-hindi text-base" : "font-mono text-sm"
          }`}
          data-testid="word-chips"
        >
          {words.map((word, index) =>
            word.isCorrect ? (
              <span key={index} lang={lang} className="rounded-md bg-emerald-50 border border-emerald-200 px-2 py-0.5 text-emerald-900">
                {word.expected}
              </span>
            ) : (
              <span
                key={index}
                lang={lang}
                className="inline-flex flex-col print:[&>span]:block rounded-md bg-red-50 border border-red-200 px-2 py-0.5 text-red-800"
                title={`Expected: ${word.expected} | Typed: ${word.typed}`}
              >
                <span className="line-through text-xs text-red-600">{word.typed}</span>
                <span className="font-semibold text-gray-900">{word.expected}</span>
              </span>
            ),
          )}
        </div>
      </CardBody>
    </Card>
  );
}
