// The five metric cards above the typing card.
import { Activity, CircleExclamationPoint, Clock, Target, Zap } from "lucide-react";
import { memo, type ReactNode } from "react";
import { nearest, oneDecimal } from "../app/format";
import type { TypingSnapshot } from "./engine";

const ICON = { size: 14, "aria-hidden": true } as const;
const RED_TIME_SEC = 30;
// Made once: React skips an element it has already drawn, so the cards' redraw leaves the icons be.
const ICONS = {
  net: <Zap {...ICON} />,
  gross: <Activity {...ICON} />,
  accuracy: <Target {...ICON} />,
  errors: <CircleExclamationPoint {...ICON} />,
  time: <Clock {...ICON} />,
};

function MetricCard({
  label,
  icon,
  className,
  labelClass,
  children,
}: {
  label: string;
  icon: ReactNode;
  className: string;
  labelClass: string;
  children: ReactNode;
}) {
  return (
    <div className={`typing-metric-card rounded-xl border px-4 py-3 ${className}`} data-metric={label}>
      <div className={`flex items-center justify-between text-[11px] font-semibold uppercase tracking-wider ${labelClass}`}>
        <span>{label}</span>
        {icon}
      </div>
      <div className="typing-metric-value mt-1 text-xl font-bold tabular-nums">{children}</div>
    </div>
  );
}

// Redrawn only when the snapshot changes, not for a key release or a toolbar change.
export const SessionMetrics = memo(function SessionMetrics({ snapshot }: { snapshot: TypingSnapshot }) {
  const m = snapshot.metrics;
  const hasErrors = m.uncorrectedErrors > 0;
  const timed = snapshot.remainingSec !== null;
  const late = timed && (snapshot.remainingSec ?? 0) <= RED_TIME_SEC;
  return (
    <div className="grid grid-cols-2 sm:grid-cols-5 gap-3">
      <MetricCard
        label="Net Speed"
        icon={ICONS.net}
        className="bg-gradient-to-br from-forest-900 to-forest-800 border-forest-800 text-white"
        labelClass="text-white/80"
      >
        {nearest(m.netWpm)} <span className="text-xs font-medium">WPM</span>
      </MetricCard>
      <MetricCard
        label="Gross Speed"
        icon={ICONS.gross}
        className="bg-gradient-to-br from-sky-50 to-white border-sky-200 text-sky-950"
        labelClass="text-sky-800"
      >
        {nearest(m.grossWpm)}
        <span className="text-xs font-medium">WPM</span>
      </MetricCard>
      <MetricCard
        label="Accuracy"
        icon={ICONS.accuracy}
        className="bg-gradient-to-br from-orange-50 to-white border-orange-200 text-orange-700"
        labelClass="text-orange-700"
      >
        {oneDecimal(m.accuracy)}%
      </MetricCard>
      <MetricCard
        label="Errors"
        icon={ICONS.errors}
        className={
          hasErrors
            ? "bg-gradient-to-br from-rose-50 to-white border-rose-200 text-rose-700"
            : "bg-gradient-to-br from-slate-50 to-white border-slate-200 text-slate-700"
        }
        labelClass={hasErrors ? "text-rose-700" : "text-slate-500"}
      >
        {m.uncorrectedErrors}
        <span className="ml-1 text-xs font-medium text-gray-500">({m.backspaceCount} bs)</span>
      </MetricCard>
      <MetricCard
        label={timed ? "Time Left" : "Elapsed"}
        icon={ICONS.time}
        className={
          late
            ? "bg-gradient-to-br from-red-600 to-orange-600 border-red-700 text-white"
            : "bg-gradient-to-br from-orange-500 to-amber-500 border-orange-500 text-white"
        }
        labelClass="text-white/85"
      >
        {timed ? snapshot.remainingSec : m.elapsedSec}s
      </MetricCard>
    </div>
  );
});
