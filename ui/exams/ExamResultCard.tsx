import { CircleCheck, Printer, ShieldAlert } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../app/kit";
import { printDocument } from "../app/printDocument";
import { shortNumber } from "../typing/sessionFigures";
import type { StrokeMetrics } from "./examRun";
import type { ExamQualification } from "./rules";

// Each figure stays on one line with its label; a narrow card wraps between them.
function StrokeFigure({
  label,
  unit = "",
  className,
  children,
}: {
  label: string;
  unit?: string;
  className?: string;
  children: ReactNode;
}) {
  return (
    <span className="whitespace-nowrap">
      {`${label}: `}
      <strong className={className}>{children}</strong>
      {unit}
    </span>
  );
}

export function ExamResultCard({
  headingId,
  verdict,
  strokes,
  certificateCode,
  note,
}: {
  headingId?: string;
  verdict: ExamQualification;
  strokes: StrokeMetrics;
  certificateCode: string | null;
  note: string | null;
}) {
  const ok = verdict.qualified;
  return (
    <div
      className={`flex flex-col gap-2 rounded-xl border p-5 shadow-xs ${
        ok ? "border-emerald-300 bg-emerald-50" : "border-amber-300 bg-amber-50"
      }`}
      data-testid="exam-result"
    >
      <div className="flex items-center gap-2">
        {ok ? (
          <CircleCheck size={22} className="text-emerald-700" aria-hidden="true" />
        ) : (
          <ShieldAlert size={22} className="text-amber-700" aria-hidden="true" />
        )}
        <h3 id={headingId} className={`text-base font-bold ${ok ? "text-emerald-900" : "text-amber-900"}`}>
          {ok ? "Exam Qualified!" : "Did Not Meet Qualifying Cutoff"}
        </h3>
      </div>
      <p className="text-sm text-gray-800" data-testid="exam-verdict-line">
        {"Speed: "}
        <strong>{`${shortNumber(verdict.achievedWpm)} WPM`}</strong>
        {` (Required: ${shortNumber(verdict.requiredWpm)} WPM) • Accuracy: `}
        <strong>{`${shortNumber(verdict.achievedAccuracy)}%`}</strong>
        {` (Required: ${shortNumber(verdict.requiredAccuracy)}%)`}
      </p>
      <p className="text-sm text-gray-800" data-testid="exam-strokes-line">
        {"SSC / Court Metrics — "}
        <StrokeFigure label="Gross Strokes">{strokes.grossStrokes}</StrokeFigure>
        {" • "}
        <StrokeFigure label="Net Strokes">{strokes.netStrokes}</StrokeFigure>
        {" • "}
        <StrokeFigure label="Full Mistakes" className="text-red-700">
          {strokes.fullMistakes}
        </StrokeFigure>
        {" • "}
        <StrokeFigure label="Half Mistakes">{strokes.halfMistakes}</StrokeFigure>
        {" • "}
        <StrokeFigure label="Error %" unit="%">
          {shortNumber(strokes.errorPct)}
        </StrokeFigure>
      </p>
      {certificateCode !== null && (
        <p className="text-sm text-gray-800" data-testid="exam-certificate">
          Certificate Code: <span className="font-mono font-semibold">{certificateCode}</span>
        </p>
      )}
      {note !== null && (
        <p className="text-xs text-amber-800" role="alert">
          {note}
        </p>
      )}
      <div className="no-print pt-1">
        <Button
          variant="outline"
          size="sm"
          icon={<Printer size={14} aria-hidden="true" />}
          onClick={() => printDocument(certificateCode === null ? "Exam Scorecard" : `Exam Scorecard ${certificateCode}`)}
        >
          Print / PDF Scorecard
        </Button>
      </div>
    </div>
  );
}
