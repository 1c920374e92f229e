import type { FingerBar, FingerId } from "./keyboard";

export interface HandDiagramProps {
  fingers: readonly FingerBar[];
  activeFinger: FingerId | null;
  shiftFinger: FingerId | null;
  label: string;
}

function barClass(finger: FingerId, activeFinger: FingerId | null, shiftFinger: FingerId | null): string {
  if (finger === activeFinger) return "fill-forest-800 stroke-forest-900";
  if (finger === shiftFinger) return "fill-orange-500 stroke-orange-700";
  return "fill-white stroke-surface-300";
}

export function HandDiagram({ fingers, activeFinger, shiftFinger, label }: HandDiagramProps) {
  return (
    <figure className="flex flex-col items-center gap-1">
      <svg
        viewBox="0 0 112 90"
        role="img"
        aria-label={label}
        className="typing-finger-svg h-20 w-24"
      >
        <rect x={22} y={50} width={68} height={32} rx={12} strokeWidth={1.5} className="fill-surface-100 stroke-surface-300" />
        {fingers.map((bar) => (
          <rect
            key={bar.finger}
            data-finger={bar.finger}
            x={bar.x}
            y={bar.y}
            width={12}
            height={bar.h}
            rx={6}
            strokeWidth={1.5}
            className={barClass(bar.finger, activeFinger, shiftFinger)}
          />
        ))}
      </svg>
      <figcaption className="text-xs text-gray-500">{label}</figcaption>
    </figure>
  );
}
