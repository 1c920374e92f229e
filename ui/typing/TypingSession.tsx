// The view in which a student types a given text. Thin React over the run (sessionRun.ts): it turns
// key events into plain key records, draws the snapshot it gets back, drives the clock and reports
// each completed run once.
import {
  memo,
  useEffect,
  useEffectEvent,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type ReactNode,
} from "react";
import { Badge, Card, CardBody } from "../app/kit";
import { useFocusedInSight } from "../app/useFocusedInSight";
import { useInertOutside } from "../app/useInertOutside";
import { useAltGraphLatch } from "./altGraph";
import { CompletionCard } from "./CompletionCard";
import { buildDisplayUnits, buildRenderSegments, cursorUnit, renderWindowStart } from "./display";
import type { BackspaceMode, TypingSnapshot } from "./engine";
import { FingerGuide } from "./FingerGuide";
import { useFollowingFrame, useFramesLater } from "./followingFrame";
import { setWindowFullScreen } from "./fullScreen";
import { nextKeyHint } from "./guidance";
import { applyHomeRowMode } from "./homeRow";
import { KeySound } from "./keySound";
import { recordKeyStat, touchStreak } from "./keyStats";
import type { LayoutId } from "./layoutIds";
import { OnScreenKeyboard } from "./OnScreenKeyboard";
import { buildChunkTexts, chunkSegments } from "./segmentChunks";
import type { HighlightMode } from "./segmentStyles";
import { BACKSPACE_MODE_LABELS, buildWordIndex, countWords, wordsBegun } from "./sessionFigures";
import { SessionMetrics } from "./SessionMetrics";
import {
  hindiFontFamily,
  nextVolume,
  readDarkSurface,
  readHindiFont,
  readSoundOn,
  readVolume,
  storeDarkSurface,
  storeHindiFont,
  storeSoundOn,
  storeVolume,
  type HindiFont,
} from "./sessionPrefs";
import {
  EMPTY_COMPOSER_VIEW,
  TypingRun,
  unitModeOf,
  type ComposerView,
  type KeyInput,
  type RunConfig,
  type RunEffects,
} from "./sessionRun";
import { MISTYPED_TITLE_SUFFIX, PENDING_SHORT_I_BADGE } from "./sessionTexts";
import { SessionToolbar, StableLabel } from "./SessionToolbar";
import { SignText } from "./SignText";
import { useStableHandlers } from "./stableHandlers";
import { ShortcutsModal } from "./ShortcutsModal";
import { ResponseBox, TypingBox } from "./TypingBox";
import { bringSessionIntoSight, keysBackAfterPressAway } from "./typingFocus";
import { useHomeRowMode } from "./useHomeRowMode";
import { buildMistypedWordsDrill } from "./wordComparison";

export type { HighlightMode } from "./segmentStyles";

export interface TypingSessionProps {
  title: string;
  targetText: string;
  layoutId?: LayoutId;
  allowBackspace?: boolean;
  backspaceMode?: BackspaceMode;
  timeLimitSec?: number | null;
  showKeyboardDefault?: boolean;
  examHallMode?: boolean;
  disableLiveHighlight?: boolean;
  highlightMode?: HighlightMode;
  showScrollbar?: boolean;
  autoScrollDefault?: boolean;
  allowParagraphs?: boolean;
  allowTabs?: boolean;
  canPause?: boolean;
  onComplete?: (snapshot: TypingSnapshot, startedAt: string) => void;
  onNext?: () => void;
  nextLabel?: string;
  /** The student started the given text over (Restart, Practice Again, or back from the drill). */
  onRestart?: () => void;
  /** Any new run began, the mistyped-words drill included: the last one's result is no longer shown. */
  onNewRun?: () => void;
  /** Any run ended, the mistyped-words drill included (which `onComplete` does not hear of). */
  onRunEnded?: () => void;
  /**
   * What the screen says of the last run (whether it was saved): right after the session, and inside the full
   * screen while that is on, where the page behind is out of sight and out of reach.
   */
  notice?: ReactNode;
  /** Like `notice`, but only inside the full screen: out of it the screen shows this in a place of its own. */
  fullScreenNotice?: ReactNode;
}

// The guide only changes with the hint.
const SessionFingerGuide = memo(FingerGuide);

const TICK_MS = 250;
const DRILL_LIMIT_SEC = 120;
const MIN_FONT = 14;
const MAX_FONT = 32;
const CURSOR_TOP_OFFSET_PX = 36;
// The run's status texts, longest first.
const STATUS_TEXTS = ["Start typing to begin", "In Progress", "Completed", "Paused"];

interface PendingState {
  layoutEpoch: number;
  view: ComposerView;
}

function sameConfig(a: RunConfig, b: RunConfig): boolean {
  return (
    a.targetText === b.targetText &&
    a.allowBackspace === b.allowBackspace &&
    a.backspaceMode === b.backspaceMode &&
    a.timeLimitSec === b.timeLimitSec &&
    a.unitMode === b.unitMode
  );
}

function keyInputOf(event: ReactKeyboardEvent, alt: boolean): KeyInput {
  return {
    key: event.key,
    code: event.code,
    shift: event.shiftKey,
    alt,
    ctrl: event.ctrlKey,
    meta: event.metaKey,
    repeat: event.repeat,
  };
}

function capsLockOf(event: ReactKeyboardEvent): boolean {
  return typeof event.getModifierState === "function" && event.getModifierState("CapsLock");
}

// Heights are classes, not inline styles, so that the stylesheet's compact rules can win over them.
function boxHeightClass(keyboardShown: boolean, examHallMode: boolean, fullScreen: boolean): string {
  if (keyboardShown) return "h-[126px]";
  if (examHallMode) return fullScreen ? "h-[255px]" : "h-[215px]";
  return fullScreen ? "h-[360px]" : "h-[295px]";
}

function responseHeightClass(keyboardShown: boolean, fullScreen: boolean): string {
  if (keyboardShown) return "h-[92px]";
  return fullScreen ? "h-[205px]" : "h-[165px]";
}

/** Keeps the cursor in view: its segment's top 36 pixels below the top of the box; the response at its end. */
function scrollToCursor(box: HTMLElement | null, response: HTMLElement | null): void {
  const cursorSegment = box?.querySelector<HTMLElement>("[data-cursor]");
  if (box && cursorSegment) box.scrollTop = Math.max(0, cursorSegment.offsetTop - CURSOR_TOP_OFFSET_PX);
  if (response) response.scrollTop = response.scrollHeight;
}

function reportCompletion(
  onComplete: TypingSessionProps["onComplete"],
  snapshot: TypingSnapshot,
  startedAt: string,
): void {
  if (!onComplete) return;
  try {
    const result: unknown = onComplete(snapshot, startedAt);
    // The view does not wait for the screen; a failing save is the screen's to show.
    if (result instanceof Promise) result.catch(() => undefined);
  } catch {
    // A throwing callback must not break the typing view.
  }
}

const SCROLLING_KEYS: ReadonlySet<string> = new Set(["Home", "End", "PageUp", "PageDown", "ArrowUp", "ArrowDown"]);

export function TypingSession({
  title,
  targetText,
  layoutId = "en_qwerty",
  allowBackspace = true,
  backspaceMode,
  timeLimitSec = null,
  showKeyboardDefault = true,
  examHallMode = false,
  disableLiveHighlight = false,
  highlightMode,
  showScrollbar = true,
  autoScrollDefault = true,
  allowParagraphs = false,
  allowTabs = false,
  canPause = true,
  onComplete,
  onNext,
  nextLabel = "Next Drill",
  onRestart,
  onNewRun,
  onRunEnded,
  notice,
  fullScreenNotice,
}: TypingSessionProps) {
  const hindi = layoutId !== "en_qwerty";
  const effectiveBackspace: BackspaceMode = backspaceMode ?? (allowBackspace ? "full" : "disabled");
  const effectiveHighlight: HighlightMode = highlightMode ?? (disableLiveHighlight ? "none" : "word_and_error");

  const [drill, setDrill] = useState<string | null>(null);
  // A new target ends the drill, also when an earlier target comes back later.
  const [drillTarget, setDrillTarget] = useState(targetText);
  if (drillTarget !== targetText) {
    setDrillTarget(targetText);
    setDrill(null);
  }
  const drillOn = drill !== null && drillTarget === targetText;
  const activeTarget = drillOn ? drill : targetText;
  const activeTitle = drillOn ? `${title}${MISTYPED_TITLE_SUFFIX}` : title;
  const activeLimit = drillOn ? DRILL_LIMIT_SEC : timeLimitSec;
  const config: RunConfig = {
    targetText: activeTarget,
    allowBackspace,
    backspaceMode: effectiveBackspace,
    timeLimitSec: activeLimit,
    unitMode: unitModeOf(layoutId),
  };

  const [run, setRun] = useState(() => new TypingRun(config));
  const [runConfig, setRunConfig] = useState(config);
  const [snapshot, setSnapshot] = useState(() => run.snapshot);
  const [paused, setPaused] = useState(false);
  const [layoutSeen, setLayoutSeen] = useState({ layoutId, epoch: 0 });
  if (layoutSeen.layoutId !== layoutId) setLayoutSeen({ layoutId, epoch: layoutSeen.epoch + 1 });
  const layoutEpoch = layoutSeen.layoutId === layoutId ? layoutSeen.epoch : layoutSeen.epoch + 1;
  const [pending, setPending] = useState<PendingState>({ layoutEpoch, view: EMPTY_COMPOSER_VIEW });
  const [pressedCode, setPressedCode] = useState<string | null>(null);
  const [capsLock, setCapsLock] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [stopOnError, setStopOnError] = useState(false);
  const [keyboardShown, setKeyboardShown] = useState(showKeyboardDefault);
  const [focused, setFocused] = useState(false);
  const [fontSize, setFontSize] = useState(hindi ? 24 : 20);
  // Devanagari wants the larger size: a change between English and Hindi starts at that script's size.
  const [fontScriptHindi, setFontScriptHindi] = useState(hindi);
  if (fontScriptHindi !== hindi) {
    setFontScriptHindi(hindi);
    setFontSize(hindi ? 24 : 20);
  }
  const [autoScroll, setAutoScroll] = useState(autoScrollDefault);
  const [soundOn, setSoundOn] = useState(readSoundOn);
  const [volume, setVolume] = useState(readVolume);
  const [dark, setDark] = useState(readDarkSurface);
  const [hindiFont, setHindiFont] = useState<HindiFont>(readHindiFont);
  const [fullScreen, setFullScreen] = useState(false);
  const [sound] = useState(() => new KeySound());
  const homeRowMode = useHomeRowMode();
  const altGraph = useAltGraphLatch();

  const boxRef = useRef<HTMLDivElement>(null);
  const responseRef = useRef<HTMLDivElement>(null);
  const workspaceRef = useRef<HTMLDivElement>(null);
  const fullScreenRef = useRef(false);
  const lastKeyAt = useRef(Number.NEGATIVE_INFINITY);

  // A new target or new run options start a new run (entering and leaving the drill included).
  if (!sameConfig(runConfig, config)) {
    const next = new TypingRun(config);
    setRunConfig(config);
    setRun(next);
    setSnapshot(next.snapshot);
    setPaused(false);
    setPending({ layoutEpoch, view: EMPTY_COMPOSER_VIEW });
  }

  const startNewRun = () => {
    const next = new TypingRun(config);
    setRunConfig(config);
    setRun(next);
    setSnapshot(next.snapshot);
    setPaused(false);
    setPending({ layoutEpoch, view: EMPTY_COMPOSER_VIEW });
    setPressedCode(null);
    // A screen may hold a newer text back while a run is on screen; this is when it can hand it over.
    if (!drillOn) onRestart?.();
  };

  const focusBox = () => boxRef.current?.focus();
  // Not while the shortcuts chart is up: the page behind it is inert and the chart keeps the focus.
  const focusBoxNextFrame = () =>
    requestAnimationFrame(() => {
      if (!boxRef.current?.closest("[inert]")) boxRef.current?.focus();
    });

  const effects: RunEffects = {
    recordKeyStat,
    touchStreak,
    playSound: (error) => {
      if (soundOn) sound.play(error, volume);
    },
  };
  const keyOptions = { layoutId, layoutEpoch, allowTabs, allowParagraphs, stopOnError };

  /** Takes the run's snapshot into the view and reports a run that has just completed. */
  const syncFromRun = (current: TypingRun) => {
    const next = current.snapshot;
    setSnapshot(next);
    if (next.phase === "completed" && current.takeReport()) {
      onRunEnded?.();
      if (!drillOn) reportCompletion(onComplete, next, current.startedAt ?? new Date().toISOString());
    }
  };

  // The composer's pending state belongs to the layout it was typed on; any change of layout drops it.
  const composerPending = pending.layoutEpoch === layoutEpoch ? pending : null;
  const composerView = composerPending?.view ?? EMPTY_COMPOSER_VIEW;

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    // X11 gives a key the modifier state from before it: Caps Lock's own press reports what it is
    // about to change, and its release still reports on after the press that turns it off.
    setCapsLock(event.key === "CapsLock" ? !capsLockOf(event) : capsLockOf(event));
    const alt = altGraph.follow(event, hindi);
    if (paused || shortcutsOpen) {
      // The run ignores the key, and so must the box: Space or an arrow would scroll the passage away
      // and leave the cursor out of sight after Resume. Tab still leads to Resume, and the button's own keys work.
      if (paused && event.target === event.currentTarget && event.key !== "Tab") event.preventDefault();
      return;
    }
    if (keyboardShown) setPressedCode(event.code);
    const now = Date.now();
    lastKeyAt.current = now;
    const outcome = run.keyDown(keyInputOf(event, alt), keyOptions, effects, now);
    // With Auto Scroll the box keeps the cursor in sight; End, PageDown or an arrow would scroll it away. Once the
    // run is over they look back over the text.
    const followed = autoScroll && run.snapshot.phase !== "completed";
    if (outcome.handled || (followed && event.target === event.currentTarget && SCROLLING_KEYS.has(event.key))) {
      event.preventDefault();
    }
    if (outcome.composer) setPending({ layoutEpoch, ...outcome.composer });
    syncFromRun(run);
  };

  const onKeyUp = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "CapsLock") setCapsLock(capsLockOf(event));
    const outcome = run.keyUp(keyInputOf(event, altGraph.follow(event, hindi)), keyOptions, effects, Date.now());
    if (outcome.composer) setPending({ layoutEpoch, ...outcome.composer });
    setPressedCode(null);
    syncFromRun(run);
  };

  const togglePause = () => {
    if (!canPause || run.snapshot.phase !== "running") return;
    if (paused) {
      run.resume(Date.now());
      setPaused(false);
      focusBoxNextFrame();
    } else {
      run.pause(Date.now());
      setPaused(true);
    }
    syncFromRun(run);
  };

  const openShortcuts = () => {
    if (canPause && !paused && run.snapshot.phase === "running") togglePause();
    setShortcutsOpen(true);
  };

  const closeShortcuts = () => {
    setShortcutsOpen(false);
    focusBoxNextFrame();
  };

  const applyFullScreen = (on: boolean) => {
    setFullScreen(on);
    fullScreenRef.current = on;
    setWindowFullScreen(on);
    focusBoxNextFrame();
  };

  const toolbarActions = useStableHandlers({
    onFontSize: (delta: number) => setFontSize((size) => Math.min(MAX_FONT, Math.max(MIN_FONT, size + delta))),
    onToggleAutoScroll: () => setAutoScroll((on) => !on),
    onToggleStopOnError: () => setStopOnError((on) => !on),
    onToggleSound: () => {
      storeSoundOn(!soundOn);
      setSoundOn(!soundOn);
    },
    onCycleVolume: () => {
      const next = nextVolume(volume);
      storeVolume(next);
      setVolume(next);
    },
    onHindiFont: (font: HindiFont) => {
      storeHindiFont(font);
      setHindiFont(font);
    },
    onShortcuts: openShortcuts,
    onTogglePause: togglePause,
    onToggleKeyboard: () => setKeyboardShown((on) => !on),
    onToggleDark: () => {
      storeDarkSurface(!dark);
      setDark(!dark);
    },
    onToggleFullScreen: () => applyFullScreen(!fullScreen),
    onRestart: startNewRun,
    // After any toolbar action the keys go to the typing box again, without a click into it; but a paused
    // box takes no keys, so after Pause the button (now Resume) keeps a keyboard user's focus.
    onAfterAction: () => {
      if (!run.engine.isPaused()) focusBoxNextFrame();
    },
  });

  // The clock: only while a run is running and no pause is open. While keys come faster than the clock,
  // each key already shows the figures of its moment, so the tick only keeps the run's time (and ends a
  // timed run on time) without a frame of its own: on a slow computer those frames delay the next keys.
  const onTick = useEffectEvent(() => {
    const now = Date.now();
    run.tick(now, effects);
    // A clock set back since the last key makes that key look to be in the future: draw the tick then.
    const sinceKey = now - lastKeyAt.current;
    if (run.snapshot.phase === "running" && sinceKey >= 0 && sinceKey < TICK_MS) return;
    syncFromRun(run);
  });
  const running = snapshot.phase === "running";
  useEffect(() => {
    if (!running || paused) return;
    const id = window.setInterval(onTick, TICK_MS);
    return () => window.clearInterval(id);
  }, [running, paused, run]);

  const fullScreenLayerRef = useRef<HTMLDivElement>(null);
  const shortcutsRef = useRef<HTMLDivElement>(null);
  useInertOutside(shortcutsOpen ? shortcutsRef : fullScreen ? fullScreenLayerRef : null);

  // F11 and Escape are heard on the whole window. Escape closes the shortcuts chart before it leaves
  // full screen: the chart is the nearer of the two.
  const onWindowKey = useEffectEvent((event: KeyboardEvent) => {
    if (event.key === "Escape" && shortcutsOpen) {
      event.preventDefault();
      closeShortcuts();
    } else if (event.key === "F11") {
      event.preventDefault();
      // A held key repeats: one press, one switch.
      if (!event.repeat) applyFullScreen(!fullScreenRef.current);
    } else if (event.key === "Escape" && fullScreenRef.current) {
      event.preventDefault();
      applyFullScreen(false);
    }
  });
  useEffect(() => {
    const listener = (event: KeyboardEvent) => onWindowKey(event);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  // Leaving the view leaves full screen and releases the audio output.
  useEffect(
    () => () => {
      if (fullScreenRef.current) {
        fullScreenRef.current = false;
        setWindowFullScreen(false);
      }
      sound.close();
    },
    [sound],
  );

  // The screen around learns of every new run, the mistyped-words drill's included.
  const newRunBegan = useEffectEvent(() => onNewRun?.());
  useEffect(() => newRunBegan(), [run]);

  // Every new run starts at the top of the box, with the focus in it and the whole session in sight where the
  // window allows. A click on an option's caption that
  // started the run (a checkbox's label) moves the focus to the checkbox after the click's handlers have
  // run, so the box takes it from there on the next frame.
  useEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    box.scrollTop = 0;
    box.focus();
    if (!fullScreenRef.current) bringSessionIntoSight(workspaceRef.current);
    const frame = requestAnimationFrame(() => {
      const focused = document.activeElement;
      if (focused?.matches('input[type="checkbox"], input[type="radio"]') && !box.closest("[inert]")) box.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [run]);

  // A layout chosen during a run keeps the run; the button it was chosen on took the focus, and the
  // student's next keys belong in the box.
  // A Hindi layout makes the box and the toolbar taller, and the focus alone leaves a box that is still
  // partly in sight where it was: it is brought fully into sight.
  useEffect(() => {
    if (layoutEpoch === 0) return;
    boxRef.current?.focus({ preventScroll: true });
    boxRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [layoutEpoch]);

  useFocusedInSight(boxRef);

  // A key held while the student turns to another window is let go there. The box keeps the focus
  // within the page, and WebKit then fires no focusout, which the box's blur handler listens to.
  useEffect(() => {
    const release = () => {
      setPressedCode(null);
      run.interruptAltCode();
    };
    window.addEventListener("blur", release);
    return () => window.removeEventListener("blur", release);
  }, [run]);

  const displayUnits = useMemo(() => buildDisplayUnits(activeTarget, hindi), [activeTarget, hindi]);
  const wordIndex = useMemo(() => buildWordIndex(displayUnits), [displayUnits]);
  const totalWords = useMemo(() => countWords(activeTarget), [activeTarget]);
  const completed = snapshot.phase === "completed";
  const chunkTexts = useMemo(() => buildChunkTexts(displayUnits), [displayUnits]);
  // A step of the render window lays the whole box out again: it waits for a frame after the keyboard's
  // rather than making a keystroke's text late.
  const windowStart = renderWindowStart(completed ? displayUnits.length : cursorUnit(displayUnits, snapshot.cursor));
  const shownWindowStart = useFramesLater(windowStart, 2);
  // A run that ends by its time, short of its text's end, has its text drawn anew as a few long runs, and
  // this web view then shows the box from its top: the box goes back to where the run left it.
  const runningScrollTop = useRef(0);
  useEffect(() => {
    const box = boxRef.current;
    if (!box || completed) return;
    const keep = () => {
      runningScrollTop.current = box.scrollTop;
    };
    keep();
    box.addEventListener("scroll", keep);
    return () => box.removeEventListener("scroll", keep);
  }, [completed]);
  useLayoutEffect(() => {
    if (completed && boxRef.current) boxRef.current.scrollTop = runningScrollTop.current;
  }, [completed, shownWindowStart]);
  const segments = useMemo(
    () =>
      chunkSegments(
        buildRenderSegments(displayUnits, snapshot.characters, snapshot.cursor, completed, shownWindowStart),
        displayUnits,
        chunkTexts,
      ),
    [displayUnits, chunkTexts, snapshot.characters, snapshot.cursor, completed, shownWindowStart],
  );
  const drillText = useMemo(() => (completed ? buildMistypedWordsDrill(snapshot) : ""), [completed, snapshot]);
  const fontFamily = useMemo(() => (hindi ? hindiFontFamily(hindiFont) : null), [hindi, hindiFont]);
  const typedResponse = useMemo(() => {
    if (!examHallMode) return "";
    let text = "";
    for (let i = 0; i < snapshot.cursor; i++) text += snapshot.characters[i]?.typed ?? "";
    return text;
  }, [examHallMode, snapshot.characters, snapshot.cursor]);

  const targetUnits = run.engine.targetUnits;
  // Made anew only when the cursor or the composer moves, not for each tick of the clock: a new hint
  // object would draw the keyboard and the guide again.
  const cursor = snapshot.cursor;
  const characters = snapshot.characters;
  const hint = useMemo(() => {
    if (completed || cursor >= targetUnits.length) return null;
    const typedRight = (index: number) => characters[index]?.status === "correct";
    const next = nextKeyHint(layoutId, targetUnits, cursor, composerView, typedRight);
    return applyHomeRowMode(next, hindi ? homeRowMode : "standard_fj");
  }, [cursor, completed, targetUnits, composerView, characters, layoutId, hindi, homeRowMode]);
  const keyMarks = useMemo(() => ({ hint, pressedCode }), [hint, pressedCode]);
  const shownKeyMarks = useFollowingFrame(keyMarks);

  // After each key, and after a new font size, which wraps the text anew and moves the cursor as a key would.
  // Not while paused: the pause's layer lies over the text in the box's flow and moves it down, so a scroll
  // measured then would leave the cursor out of sight once the layer goes; the resume follows it again.
  useLayoutEffect(() => {
    if (!autoScroll || paused) return;
    // Read the layout in the next frame rather than right after React's DOM writes: the frame lays the
    // page out anyway, and reading here would force a layout of its own for every key.
    const frame = requestAnimationFrame(() => scrollToCursor(boxRef.current, responseRef.current));
    return () => cancelAnimationFrame(frame);
  }, [snapshot.cursor, autoScroll, paused, run, fontSize]);

  // A box of another width wraps the text anew and moves the cursor without a key; a resized window left
  // it out of sight until the next one. So does the font size, which the box animates: the frame after a
  // change still measures the old wrap, and only the transition's end has the new one.
  useEffect(() => {
    const box = boxRef.current;
    if (!autoScroll || paused || !box) return;
    const follow = () => scrollToCursor(boxRef.current, responseRef.current);
    const onTransitionEnd = (event: TransitionEvent) => {
      if (event.target === box && event.propertyName === "font-size") follow();
    };
    box.addEventListener("transitionend", onTransitionEnd);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(follow);
    observer?.observe(box);
    if (responseRef.current) observer?.observe(responseRef.current);
    return () => {
      observer?.disconnect();
      box.removeEventListener("transitionend", onTransitionEnd);
    };
  }, [autoScroll, paused, examHallMode]);

  const status = paused
    ? { text: "Paused", tone: "amber" as const }
    : snapshot.phase === "idle"
      ? { text: "Start typing to begin", tone: "neutral" as const }
      : snapshot.phase === "running"
        ? { text: "In Progress", tone: "emerald" as const }
        : { text: "Completed", tone: "forest" as const };
  const begun = wordsBegun(wordIndex, snapshot.cursor);
  const m = snapshot.metrics;

  const workspace = (
    <div ref={workspaceRef} className="typing-workspace flex flex-col gap-4">
      <SessionMetrics snapshot={snapshot} />
      <Card>
        <CardBody className="typing-card-body @container flex flex-col gap-3">
          {/* The title beside the toolbar where the card is wide enough, above it otherwise. The title's
              column has a fixed width, so badges that come and go never change where the toolbar wraps.
              Stacked, they sit in a grid rather than a column flex box: after a resize that stacks them,
              WebKit's column flex box kept the toolbar's height from its narrower side-by-side layout
              (a third row's worth of blank between its two rows). */}
          <div className="grid gap-2 @4xl:flex @4xl:items-start @4xl:gap-3">
            <div className="flex min-w-0 flex-wrap items-center gap-2 @4xl:w-64 @4xl:shrink-0">
              <h2 lang={hindi ? "hi" : undefined} className={`min-w-0 text-sm font-semibold text-gray-900 [overflow-wrap:anywhere] ${hindi ? "font-hindi" : ""}`}><SignText text={activeTitle} /></h2>
              {/* The badge keeps the width of its longest text, so the title's line breaks alike in every phase. */}
              <Badge tone={status.tone}>
                <StableLabel label={status.text} others={STATUS_TEXTS.filter((text) => text !== status.text)} />
              </Badge>
              {/* Badges that come and go while typing have a line of their own whose height is kept, so
                  none of them moves the typing box. */}
              <div className="flex min-h-[22px] basis-full flex-wrap items-center gap-2" data-testid="passing-badges">
                {/* Also when the short-i key wrote out a half form before it and so was not itself held. */}
                {composerView.shortI && !completed && <Badge tone="amber"><SignText text={PENDING_SHORT_I_BADGE} /></Badge>}
                {capsLock && <Badge tone="amber">Caps Lock is ON</Badge>}
              </div>
            </div>
            <SessionToolbar
              fontSize={fontSize}
              autoScroll={autoScroll}
              stopOnError={stopOnError}
              soundOn={soundOn}
              volume={volume}
              hindi={hindi}
              hindiFont={hindiFont}
              canPause={canPause}
              showPause={canPause && snapshot.phase === "running"}
              paused={paused}
              keyboardShown={keyboardShown}
              dark={dark}
              fullScreen={fullScreen}
              {...toolbarActions}
            />
          </div>
          <TypingBox
            boxRef={boxRef}
            segments={segments}
            highlightMode={effectiveHighlight}
            surface={dark ? "dark" : "light"}
            focused={focused}
            fontSize={fontSize}
            hindiFontFamily={fontFamily}
            heightClass={boxHeightClass(keyboardShown, examHallMode, fullScreen)}
            showScrollbar={showScrollbar}
            paused={paused}
            onResume={togglePause}
            onKeyDown={onKeyDown}
            onKeyUp={onKeyUp}
            onFocus={() => setFocused(true)}
            onBlur={(event) => {
              setFocused(false);
              setPressedCode(null);
              altGraph.release();
              run.interruptAltCode();
              // A click on nothing that takes the focus (the page around the box, the on-screen keyboard,
              // the spot where a start button stood before the run replaced it) leaves the keys with the run.
              if (event.relatedTarget === null && document.hasFocus() && !completed && !paused) {
                requestAnimationFrame(() => {
                  if (document.activeElement === document.body && !boxRef.current?.closest("[inert]")) {
                    boxRef.current?.focus({ preventScroll: true });
                  }
                });
              } else if (!completed && !paused) {
                keysBackAfterPressAway(event.relatedTarget, event.currentTarget);
              }
            }}
          />
          {examHallMode && (
            <ResponseBox
              boxRef={responseRef}
              typed={typedResponse}
              fontSize={fontSize}
              hindiFontFamily={fontFamily}
              heightClass={responseHeightClass(keyboardShown, fullScreen)}
              ended={completed}
              onFocusTyping={focusBox}
            />
          )}
          {/* The figures close the card, with the focus hint between them where the card is wide enough
              and on a line of its own below them otherwise. The hint's place is kept while the box has
              the focus, so nothing below moves when it comes and goes. */}
          <div
            className="flex flex-wrap items-center justify-between gap-x-4 gap-y-1 text-[11px] text-gray-500 tabular-nums"
            data-testid="status-strip"
          >
            <div className="flex flex-wrap gap-x-4">
              <span>
                Characters: {m.typedChars} / {snapshot.totalTargetChars}
              </span>
              <span>Errors: {m.uncorrectedErrors}</span>
              <span>Backspaces: {m.backspaceCount}</span>
            </div>
            <p className="order-last h-4 w-full truncate text-xs leading-4 text-amber-700 @4xl:order-none @4xl:w-auto @4xl:flex-1 @4xl:text-center">
              {!focused && !completed && "Click inside the typing box above to focus and start typing."}
            </p>
            <div className="flex flex-wrap gap-x-4">
              <span>
                Words: {begun} / {totalWords}
              </span>
              <span>Pending: {Math.max(0, totalWords - begun)}</span>
              <span>BS: {BACKSPACE_MODE_LABELS[effectiveBackspace]}</span>
            </div>
          </div>
        </CardBody>
      </Card>
      {keyboardShown && !completed && (
        <div className="typing-keyboard-area flex flex-col gap-3">
          <OnScreenKeyboard hint={shownKeyMarks.hint} layoutId={layoutId} pressedCode={shownKeyMarks.pressedCode} />
          <SessionFingerGuide hint={shownKeyMarks.hint} />
        </div>
      )}
      {completed && (
        <CompletionCard
          metrics={m}
          drillText={drillText}
          drillOn={drillOn}
          onStartDrill={() => setDrill(drillText)}
          onBackToOriginal={() => {
            setDrill(null);
            onRestart?.();
          }}
          onPracticeAgain={startNewRun}
          onNext={onNext}
          nextLabel={nextLabel}
        />
      )}
      {fullScreen && notice}
      {fullScreen && fullScreenNotice}
    </div>
  );

  return (
    <>
      {/* One tree in both modes: the boxes stay as they are, scrolled where the student left them. */}
      <div
        ref={fullScreenLayerRef}
        className={fullScreen ? "fixed inset-0 z-50 m-0 overflow-y-auto bg-surface-50 p-2.5 sm:p-4" : undefined}
        data-testid={fullScreen ? "typing-full-screen" : undefined}
      >
        <div className={fullScreen ? "mx-auto max-w-6xl" : undefined}>{workspace}</div>
      </div>
      {!fullScreen && notice}
      <ShortcutsModal
        ref={shortcutsRef}
        open={shortcutsOpen}
        layoutId={layoutId}
        onClose={closeShortcuts}
      />
    </>
  );
}
