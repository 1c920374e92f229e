// The focusable box that shows the target with its typed state and receives the keys.
import { Play } from "lucide-react";
import { memo, useId, type CSSProperties, type FocusEvent, type KeyboardEvent, type Ref, type RefObject } from "react";
import { Button } from "../app/kit";
import { useScrollTabStop } from "../app/useScrollTabStop";
import type { RenderSegment } from "./display";
import { BOX_SURFACES, segmentClass, type HighlightMode, type Surface } from "./segmentStyles";
import { PAUSED_RESUME_LABEL } from "./sessionTexts";
import { SignText } from "./SignText";

// A keystroke changes a few segments near the cursor and at the ends of the window; the others keep
// their text and class and are not drawn again.
const SegmentSpan = memo(function SegmentSpan({
  text,
  className,
  cursor,
}: {
  text: string;
  className: string;
  cursor: boolean;
}) {
  return (
    <span className={className} data-cursor={cursor || undefined}>
      <SignText text={text} />
    </span>
  );
});

// Segments only change with the snapshot: re-rendering them for a focus or a toolbar change is waste.
const Segments = memo(function Segments({
  segments,
  mode,
  surface,
}: {
  segments: readonly RenderSegment[];
  mode: HighlightMode;
  surface: Surface;
}) {
  return segments.map((segment) => (
    <SegmentSpan
      key={segment.key}
      text={segment.text}
      className={segmentClass(segment, mode, surface)}
      cursor={segment.isCursor}
    />
  ));
});

export interface TypingBoxProps {
  boxRef: Ref<HTMLDivElement>;
  segments: readonly RenderSegment[];
  highlightMode: HighlightMode;
  surface: Surface;
  focused: boolean;
  fontSize: number;
  /** Font family on the Hindi layouts; null uses the monospace family. */
  hindiFontFamily: string | null;
  heightClass: string;
  showScrollbar: boolean;
  paused: boolean;
  onResume: () => void;
  onKeyDown: (event: KeyboardEvent<HTMLDivElement>) => void;
  onKeyUp: (event: KeyboardEvent<HTMLDivElement>) => void;
  onFocus: () => void;
  onBlur: (event: FocusEvent<HTMLDivElement>) => void;
}

export function TypingBox({ boxRef, ...p }: TypingBoxProps) {
  const surface = BOX_SURFACES[p.surface];
  const style: CSSProperties = { fontSize: `${p.fontSize}px` };
  if (p.hindiFontFamily !== null) style.fontFamily = p.hindiFontFamily;
  return (
    <div
      ref={boxRef}
      tabIndex={0}
      role="textbox"
      aria-label="Typing practice input area"
      // Devanagari read with the page's English voice is noise. The text box reaches a screen reader as one
      // object with one language, whatever its parts say, so the box itself is marked; its short English
      // name is the lesser loss.
      lang={p.hindiFontFamily !== null ? "hi" : undefined}
      data-typing-box=""
      className={[
        "typing-prompt-box relative select-none cursor-text rounded-xl border px-5 py-4 leading-relaxed tracking-wide whitespace-pre-wrap break-words outline-none transition-all duration-150",
        p.hindiFontFamily !== null ? "font-hindi" : "font-mono",
        p.showScrollbar ? "overflow-y-auto" : "overflow-hidden",
        p.focused ? surface.focused : surface.idle,
        p.heightClass,
      ].join(" ")}
      style={style}
      onKeyDown={p.onKeyDown}
      onKeyUp={p.onKeyUp}
      onFocus={p.onFocus}
      onBlur={p.onBlur}
      onClick={(event) => event.currentTarget.focus()}
    >
      {p.paused && (
        <div
          lang="en"
          className={`sticky top-0 z-10 -mx-5 -my-4 flex h-[calc(100%+2rem)] items-center justify-center backdrop-blur-[2px] ${
            p.surface === "dark" ? "bg-slate-900/85" : "bg-white/85"
          }`}
        >
          <Button size="sm" variant="primary" icon={<Play size={14} aria-hidden="true" />} onClick={p.onResume}>
            {PAUSED_RESUME_LABEL}
          </Button>
        </div>
      )}
      <Segments segments={p.segments} mode={p.highlightMode} surface={p.surface} />
    </div>
  );
}

export interface ResponseBoxProps {
  boxRef: RefObject<HTMLDivElement | null>;
  typed: string;
  fontSize: number;
  hindiFontFamily: string | null;
  heightClass: string;
  /** The run has ended: a response longer than the box can then be scrolled from the keyboard. */
  ended: boolean;
  onFocusTyping: () => void;
}

export function ResponseBox({ boxRef, ...p }: ResponseBoxProps) {
  // Measured once the run has ended: not on every key of a running exam.
  const tabIndex = useScrollTabStop(boxRef, p.ended ? p.typed : null, p.ended);
  const headingId = useId();
  const style: CSSProperties = { fontSize: `${Math.max(14, p.fontSize - 2)}px` };
  if (p.hindiFontFamily !== null) style.fontFamily = p.hindiFontFamily;
  return (
    <div
      ref={boxRef}
      tabIndex={tabIndex}
      role={tabIndex === undefined ? undefined : "region"}
      aria-labelledby={tabIndex === undefined ? undefined : headingId}
      className={`typing-exam-box ${p.heightClass} overflow-y-auto rounded-xl border border-forest-200 bg-white px-4 py-3 whitespace-pre-wrap break-words focus-visible:outline-2 focus-visible:-outline-offset-2 focus-visible:outline-forest-700 ${
        p.hindiFontFamily !== null ? "font-hindi" : "font-mono"
      }`}
      style={style}
      onClick={p.onFocusTyping}
      data-testid="exam-response-box"
    >
      <p id={headingId} className="text-[11px] font-semibold uppercase tracking-wider text-gray-400">
        Your Typed Response (Exam Hall Input)
      </p>
      <span className="text-gray-800" lang={p.hindiFontFamily !== null ? "hi" : undefined} data-testid="exam-response-text">
        {p.typed}
      </span>
      <span aria-hidden="true" className="ml-0.5 inline-block h-[1em] w-0.5 animate-pulse bg-forest-700 align-middle" />
    </div>
  );
}
