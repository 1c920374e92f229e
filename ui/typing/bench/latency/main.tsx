// The page of the keystroke-to-paint benchmark: one typing session on a ten-minute looped target,
// with timestamps taken around every key press. Built and driven by ../latency.mjs.
import { StrictMode, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../app/index.css";
import type { LayoutId } from "../../layoutIds";
import { loopPassage } from "../../loopPassage";
import { TypingSession } from "../../TypingSession";

export interface KeyTiming {
  /** The key event's time stamp (in WebKitGTK taken from the X server's clock, which can be a few
   *  milliseconds off the page's; the desktop benchmark therefore times keys from outside). */
  event: number;
  /** When the page's first listener saw the key. */
  received: number;
  /** After the view handled the key and React committed. */
  handled: number;
  /** The start of the next frame. */
  frame: number;
  /** After that frame's paint. */
  painted: number;
}

declare global {
  interface Window {
    __timings: KeyTiming[];
  }
}

// The texts every latency run has used, kept so that figures stay comparable across runs.
const DRILL_TEXTS: Readonly<Record<"en" | "hi", string>> = {
  en: "the quick brown fox jumps over the lazy dog",
  hi: "भारत सरकार का नाम और काम हर नागरिक जानता है।",
};

const params = new URLSearchParams(location.search);
const layoutId = (params.get("layout") ?? "en_qwerty") as LayoutId;
const seconds = Number(params.get("seconds") ?? 600);
const target = loopPassage(DRILL_TEXTS[layoutId === "en_qwerty" ? "en" : "hi"], seconds);

// For comparisons: extra style rules from the address (for example, transitions switched off).
const extraCss = params.get("css");
if (extraCss) document.head.append(Object.assign(document.createElement("style"), { textContent: extraCss }));
// For comparisons: the session without its key sounds.
if (params.get("sound") === "0") localStorage.setItem("velmoran_sound", "false");

window.__timings = [];
// One channel for the whole run: with a new channel per key, WebKitGTK delivered each later message
// more slowly (about 20 ms a message after 6,000 keys), which the figures then measured. Messages
// arrive in the order they were posted, so the queue pairs each with its key.
const paintedChannel = new MessageChannel();
const awaitingPaint: Partial<KeyTiming>[] = [];
paintedChannel.port1.onmessage = () => {
  const timing = awaitingPaint.shift();
  if (!timing) return;
  timing.painted = performance.now();
  window.__timings.push(timing as KeyTiming);
};
let pending: Partial<KeyTiming> | null = null;

window.addEventListener(
  "keydown",
  (event) => {
    pending = { event: event.timeStamp, received: performance.now() };
  },
  true,
);
// The root's listener has run and React has committed the key's update by the time the event
// bubbles up to the window.
window.addEventListener("keydown", () => {
  const timing = pending;
  if (!timing) return;
  timing.handled = performance.now();
  requestAnimationFrame((frameTime) => {
    timing.frame = frameTime;
    awaitingPaint.push(timing);
    paintedChannel.port2.postMessage(null);
  });
});

/** The floor of the measurement: a focusable box that shows how many keys it received. */
function Baseline() {
  const [count, setCount] = useState(0);
  return (
    <div
      role="textbox"
      aria-label="Typing practice input area"
      tabIndex={0}
      className="m-4 h-32 rounded-xl border p-4 font-mono text-xl"
      onKeyDown={(event) => {
        event.preventDefault();
        setCount((n) => n + 1);
      }}
    >
      {count}
      <div data-testid="status-strip">Characters: {count} / 1000000</div>
      <div data-code="KeyA" data-style="expected" />
    </div>
  );
}

const root = document.getElementById("root");
if (!root) throw new Error("no root");
createRoot(root).render(
  <StrictMode>
    {params.get("baseline") === "1" ? (
      <Baseline />
    ) : (
      <div className="p-4">
        <TypingSession
          title="Latency"
          targetText={target}
          layoutId={layoutId}
          showKeyboardDefault={params.get("keyboard") !== "0"}
          autoScrollDefault={params.get("autoscroll") !== "0"}
        />
      </div>
    )}
  </StrictMode>,
);
