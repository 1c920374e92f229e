// The chart of Hindi typing shortcuts for the active layout. Static text: nothing here is computed from
// the key tables.
import { X } from "lucide-react";
import { useEffect, useId, useRef, type Ref } from "react";
import { Button } from "../app/kit";
import { LAYOUT_LABELS, type LayoutId } from "./layoutIds";
import {
  ALT_CODE_CHART,
  ALT_CODE_CHART_TITLE,
  INSCRIPT_ALT_CHART,
  INSCRIPT_ALT_CHART_TITLE,
  KRUTIDEV_ALT_CODE_CHART,
  KRUTIDEV_RULES_CHART,
  REMINGTON_HALF_LETTER_CHART,
  REMINGTON_HALF_LETTER_CHART_TITLE,
  REMINGTON_RULES_CHART,
  REMINGTON_RULES_CHART_TITLE,
} from "./shortcutCharts";
import { SHORTCUTS_NUMPAD_NOTE, SHORTCUTS_TITLE_SUFFIX } from "./sessionTexts";

export interface ShortcutsModalProps {
  open: boolean;
  layoutId: LayoutId;
  onClose: () => void;
  /** The backdrop, for the caller to keep the page behind it out of reach. */
  ref?: Ref<HTMLDivElement>;
}

// The chart shows its texts as written: headings keep their case (a key named "k" is not the key "K")
// and the key sequences keep their double spaces around slashes, on one line each.
const SECTION_HEADING = "text-xs font-semibold tracking-wider text-forest-800 mb-2";
const CODE = "text-xs font-mono text-forest-800 whitespace-pre";
// Two boxes a line where both fit; a box whose keys are too long for half the line takes a line of its
// own rather than wrapping its keys.
const GRID_WIDE = "flex flex-wrap gap-2";
const WIDE_ROW = "grow basis-full sm:basis-[calc(50%-0.25rem)] min-w-fit";

function InscriptSections() {
  return (
    <section>
      <h4 className={SECTION_HEADING}>{INSCRIPT_ALT_CHART_TITLE}</h4>
      <div className={GRID_WIDE}>
        {INSCRIPT_ALT_CHART.map((row) => (
          <div
            key={row.result}
            className={`${WIDE_ROW} flex items-center justify-between gap-2 rounded-lg border border-surface-200 bg-surface-50 px-3 py-2`}
          >
            <span lang="hi" className="font-hindi font-semibold text-gray-900">{row.result}</span>
            <code className={CODE}>{row.keys}</code>
          </div>
        ))}
      </div>
    </section>
  );
}

function TypewriterSections({ krutiDev }: { krutiDev: boolean }) {
  const rules = krutiDev ? KRUTIDEV_RULES_CHART : REMINGTON_RULES_CHART;
  const altCodes = krutiDev ? KRUTIDEV_ALT_CODE_CHART : ALT_CODE_CHART;
  return (
    <>
      <section>
        <h4 className={SECTION_HEADING}>{REMINGTON_HALF_LETTER_CHART_TITLE}</h4>
        <div className="grid grid-cols-2 sm:grid-cols-3 gap-2">
          {REMINGTON_HALF_LETTER_CHART.map((row) => (
            <div
              key={row.result}
              className="flex items-center justify-between rounded-lg border border-surface-200 bg-surface-50 px-3 py-1.5"
            >
              <span lang="hi" className="font-hindi text-base font-bold text-gray-900">{row.result}</span>
              <code className={CODE}>{row.keys}</code>
            </div>
          ))}
        </div>
      </section>
      <section>
        <h4 className={SECTION_HEADING}>{REMINGTON_RULES_CHART_TITLE}</h4>
        <div className={GRID_WIDE}>
          {rules.map((row) => (
            <div
              key={row.result}
              className={`${WIDE_ROW} rounded-lg border border-surface-200 bg-surface-50 px-3 py-2 flex items-center justify-between gap-2`}
            >
              <div>
                <p lang="hi" className="font-hindi font-bold text-gray-900">{row.result}</p>
                {row.note && <p className="text-[11px] text-gray-500">{row.note}</p>}
              </div>
              <code className={`${CODE} text-right`}>{row.keys}</code>
            </div>
          ))}
        </div>
      </section>
      <section>
        <h4 className={SECTION_HEADING}>{ALT_CODE_CHART_TITLE}</h4>
        <div className={GRID_WIDE}>
          {altCodes.map((row) => (
            <div
              key={row.result}
              className={`${WIDE_ROW} flex items-center justify-between gap-2 rounded-lg border border-surface-200 bg-surface-50 px-3 py-1.5`}
            >
              <span lang="hi" className="font-hindi font-semibold text-gray-900">{row.result}</span>
              <code className={CODE}>{row.code}</code>
            </div>
          ))}
        </div>
      </section>
    </>
  );
}

export function ShortcutsModal({ open, layoutId, onClose, ref }: ShortcutsModalProps) {
  const bodyRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  // The chart takes the focus on its body, so that the arrow and page keys scroll it.
  useEffect(() => {
    if (open) bodyRef.current?.focus({ preventScroll: true });
  }, [open]);
  if (!open) return null;
  const title = `${LAYOUT_LABELS[layoutId]}${SHORTCUTS_TITLE_SUFFIX}`;
  return (
    <div
      ref={ref}
      className="fixed inset-0 z-[60] m-0 bg-black/50 backdrop-blur-[1px] flex items-center justify-center p-4"
      data-testid="shortcuts-backdrop"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title}
        className="bg-white rounded-2xl border border-surface-200 shadow-xl max-w-3xl w-full max-h-[85vh] flex flex-col overflow-hidden"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="px-5 py-3.5 border-b border-surface-200 flex items-center justify-between bg-surface-50">
          <div>
            <h3 id={titleId} className="text-base font-bold text-gray-900">{title}</h3>
            <p lang="hi" className="text-xs text-gray-500">
              {SHORTCUTS_NUMPAD_NOTE}
            </p>
          </div>
          <Button variant="ghost" size="sm" icon={<X size={16} aria-hidden="true" />} onClick={onClose}>
            Close
          </Button>
        </div>
        <div
          ref={bodyRef}
          tabIndex={0}
          role="region"
          aria-labelledby={titleId}
          className="p-5 overflow-y-auto space-y-5 text-sm focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-forest-700">
          {layoutId === "hi_inscript" ? <InscriptSections /> : <TypewriterSections krutiDev={layoutId === "hi_krutidev_010"} />}
        </div>
      </div>
    </div>
  );
}
