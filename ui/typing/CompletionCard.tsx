// The card shown when a run is over: the result line and what to do next.
import { Button, Card, CardBody } from "../app/kit";
import type { TypingMetrics } from "./metrics";
import { shortNumber } from "./sessionFigures";

export interface CompletionCardProps {
  metrics: TypingMetrics;
  drillText: string;
  drillOn: boolean;
  onStartDrill: () => void;
  onBackToOriginal: () => void;
  onPracticeAgain: () => void;
  onNext?: () => void;
  nextLabel: string;
}

export function CompletionCard(p: CompletionCardProps) {
  const m = p.metrics;
  return (
    <Card className="border-forest-200 bg-forest-50">
      <CardBody className="flex flex-col gap-3">
        <h3 className="text-sm font-semibold text-forest-900">Session Complete</h3>
        <p className="text-sm text-gray-800" data-testid="completion-line">
          Net Speed: <strong>{shortNumber(m.netWpm)} WPM</strong> ({shortNumber(m.netCpm)} CPM) • Accuracy:{" "}
          <strong>{shortNumber(m.accuracy)}%</strong> (Keystroke: {shortNumber(m.keystrokeAccuracy)}%) • Corrected
          Errors: {m.correctedErrors}
        </p>
        <div className="flex flex-wrap gap-2">
          {p.drillText !== "" && !p.drillOn && (
            <Button size="sm" variant="secondary" onClick={p.onStartDrill}>
              Practice Mistyped Words
            </Button>
          )}
          {p.drillOn && (
            <Button size="sm" variant="outline" onClick={p.onBackToOriginal}>
              Back to Original
            </Button>
          )}
          <Button size="sm" variant="outline" onClick={p.onPracticeAgain}>
            Practice Again
          </Button>
          {p.onNext && !p.drillOn && (
            <Button size="sm" variant="primary" onClick={p.onNext}>
              {p.nextLabel}
            </Button>
          )}
        </div>
      </CardBody>
    </Card>
  );
}
