// The practice screen's speed games: five short timed games on the active layout, with their best scores
// in local storage and a full-screen mode.
import {
  Clock,
  Flame,
  Heart,
  Maximize2,
  Minimize2,
  Play,
  RotateCcw,
  Trophy,
} from "lucide-react";
import {
  useEffect,
  useEffectEvent,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ChangeEvent,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { isDesktop } from "../app/ipc";
import { Badge, Button, Card, CardBody, CardHeader } from "../app/kit";
import { useFocusedInSight } from "../app/useFocusedInSight";
import { useInertOutside } from "../app/useInertOutside";
import { useAltGraphLatch } from "../typing/altGraph";
import { setWindowFullScreen } from "../typing/fullScreen";
import { LAYOUT_LABELS, type LayoutId } from "../typing/layoutIds";
import { SignText } from "../typing/SignText";
import { keysBackAfterPressAway } from "../typing/typingFocus";
import { PlayArea } from "./ArcadeBoards";
import { GAME_DURATIONS, GAME_TABS } from "./arcadeData";
import { ArcadeGame, BOARD_TICK_MS, CLOCK_TICK_MS, hasBoard, levelOf, type RandomSource } from "./arcadeGame";
import { bestScore, loadHighScores, saveHighScore } from "./arcadeScores";
import {
  ACTIVE_LAYOUT_PREFIX,
  ACTIVE_LAYOUT_SUFFIX,
  ARCADE_TITLE,
  FULL_SCREEN_TOOLTIP,
  GAME_INSTRUCTIONS,
  GAME_PLACEHOLDERS,
  PENDING_PREFIX_NOTE,
} from "./arcadeTexts";

export {
  EN_GAME_SENTENCES,
  EN_GAME_WORDS,
  GAME_DURATIONS,
  GAME_HIGHSCORES_KEY,
  GAME_TABS,
  HI_GAME_SENTENCES,
  HI_GAME_WORDS,
  SNAKE_GRID_COLS,
  SNAKE_GRID_ROWS,
  type FloatingWord,
  type GameHighScores,
  type GameId,
  type SnakeOrb,
  type SnakeSegment,
} from "./arcadeData";
export { loadHighScores, saveHighScore } from "./arcadeScores";

export interface TypingArcadeProps {
  layoutId: LayoutId;
  /** The source of every random choice; tests pass a fixed one. */
  random?: RandomSource;
}

const FOCUS_DELAY_MS = 50;
// The most a late timer call makes up. A computer that was stopped (frozen, or its processes halted) runs no
// game meanwhile: a longer gap counts as time the game did not run, not as a burst of steps on waking.
const MAX_CATCH_UP_MS = 3_000;
const ICON = { className: "h-4 w-4", "aria-hidden": true } as const;

/** Runs a tick `times` times, stopping at the one that ends the game; true when one did. */
function repeatTick(times: number, tick: () => boolean): boolean {
  for (let i = 0; i < times; i++) if (tick()) return true;
  return false;
}

/** A layout change makes a new arcade: the game in play and every arcade state go with the old one. */
export function TypingArcade({ layoutId, random }: TypingArcadeProps) {
  return <Arcade key={layoutId} layoutId={layoutId} random={random} />;
}

function Arcade({ layoutId, random }: TypingArcadeProps) {
  const [game] = useState(() => new ArcadeGame(layoutId, random));
  const [state, setState] = useState(game.state);
  const [scores, setScores] = useState(loadHighScores);
  const [fullScreen, setFullScreen] = useState(false);
  const fullScreenLayerRef = useRef<HTMLDivElement>(null);
  useInertOutside(fullScreen ? fullScreenLayerRef : null);
  // Bumped by every start, so each game gets its own timers, made once.
  const [runId, setRunId] = useState(0);
  const fullScreenRef = useRef(false);
  const inputRef = useRef<HTMLInputElement>(null);
  const focusTimer = useRef<number | null>(null);
  const focusFrame = useRef<number | null>(null);
  const resultRef = useRef<HTMLDivElement>(null);
  const resultTitleId = useId();
  const altGraph = useAltGraphLatch();
  const refocusing = useRef(false);

  const hindi = game.hindi;
  const best = bestScore(scores, state.game);
  const level = levelOf(state.wordsCleared);

  /** Runs one step of the game, shows its result and, when the step ended the game, stores the best. */
  const step = (change: () => boolean | void) => {
    const ended = change() === true;
    setState(game.state);
    if (ended) setScores(saveHighScore(game.state.game, game.state.score));
  };

  // The browser's own scroll on focus left the field's lower edge under the footer; the field is brought
  // fully into sight instead.
  const focusInput = () => {
    const input = inputRef.current;
    if (!input) return;
    input.focus({ preventScroll: true });
    input.scrollIntoView?.({ block: "nearest" });
  };

  useFocusedInSight(inputRef);

  // WebKit does not scroll a field that the page writes, as the Hindi keys do: the end of an entry longer
  // than the field stays in sight as it does when the browser types.
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (hindi && input) input.scrollLeft = input.scrollWidth;
  }, [hindi, state.input]);

  const focusInputSoon = () => {
    if (focusTimer.current !== null) window.clearTimeout(focusTimer.current);
    focusTimer.current = window.setTimeout(() => {
      focusTimer.current = null;
      focusInput();
    }, FOCUS_DELAY_MS);
  };

  const startGame = () => {
    step(() => game.startGame());
    setRunId((id) => id + 1);
    focusInputSoon();
  };

  const setArcadeFullscreen = (on: boolean) => {
    fullScreenRef.current = on;
    setFullScreen(on);
    setWindowFullScreen(on);
    if (focusFrame.current !== null) cancelAnimationFrame(focusFrame.current);
    // The card is built anew inside or outside the layer, and the focused control goes with the old one:
    // the field takes the focus, else the result, else the full screen button, never the page behind.
    focusFrame.current = requestAnimationFrame(() => {
      focusFrame.current = null;
      if (inputRef.current) focusInput();
      else if (resultRef.current) resultRef.current.focus({ preventScroll: true });
      else document.querySelector<HTMLElement>("[data-arcade-full-screen-toggle]")?.focus({ preventScroll: true });
    });
  };

  // The result replaces the board and is taller than the field it follows: on a small window Play Again
  // would sit below the edge. It also takes the focus the field had, so that the next Tab reaches Play
  // Again; not Play Again itself, which a key still typed at the end would press.
  useEffect(() => {
    if (!state.over) return;
    const active = document.activeElement;
    if (active === null || active === document.body) resultRef.current?.focus({ preventScroll: true });
    resultRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [state.over]);

  // The clock and the board tick: made once when a game starts, gone when it ends. A busy computer drops
  // timer calls that come late instead of making them up, and the game and its clock went slower: each
  // call takes every step due by the time gone since the start, and at least one, up to a few seconds'.
  const onClock = useEffectEvent((steps: number) => step(() => repeatTick(steps, () => game.clockTick())));
  const onBoardTick = useEffectEvent((steps: number) => step(() => repeatTick(steps, () => game.boardTick())));
  const { running } = state;
  const boardGame = hasBoard(state.game);
  useEffect(() => {
    if (!running) return;
    const startedAt = performance.now();
    const ticker = (periodMs: number, onTicks: (steps: number) => void) => {
      const most = Math.ceil(MAX_CATCH_UP_MS / periodMs);
      let done = 0;
      let skipped = 0;
      return window.setInterval(() => {
        const due = Math.max(done + 1, Math.floor((performance.now() - startedAt) / periodMs) - skipped);
        const steps = Math.min(due - done, most);
        skipped += due - done - steps;
        onTicks(steps);
        done += steps;
      }, periodMs);
    };
    const clock = ticker(CLOCK_TICK_MS, onClock);
    const board = boardGame ? ticker(BOARD_TICK_MS, onBoardTick) : null;
    return () => {
      window.clearInterval(clock);
      if (board !== null) window.clearInterval(board);
    };
  }, [running, boardGame, runId]);

  // F11 and Escape are heard on the whole window, wherever the focus is.
  const onWindowKey = useEffectEvent((event: KeyboardEvent) => {
    if (event.key === "F11") {
      event.preventDefault();
      // A held key repeats: one press, one switch.
      if (!event.repeat) setArcadeFullscreen(!fullScreenRef.current);
    } else if (event.key === "Escape" && fullScreenRef.current) {
      event.preventDefault();
      setArcadeFullscreen(false);
    }
  });
  // In a browser the student can leave full screen by the browser's own means; the arcade follows.
  const onFullscreenChange = useEffectEvent(() => {
    if (isDesktop()) return;
    const on = document.fullscreenElement != null;
    fullScreenRef.current = on;
    setFullScreen(on);
  });
  useEffect(() => {
    const key = (event: KeyboardEvent) => onWindowKey(event);
    const change = () => onFullscreenChange();
    window.addEventListener("keydown", key);
    document.addEventListener("fullscreenchange", change);
    return () => {
      window.removeEventListener("keydown", key);
      document.removeEventListener("fullscreenchange", change);
    };
  }, []);

  // Going away leaves full screen (the shell's window is always told) and stops pending focus calls.
  useEffect(
    () => () => {
      fullScreenRef.current = false;
      setWindowFullScreen(false);
      if (focusTimer.current !== null) window.clearTimeout(focusTimer.current);
      if (focusFrame.current !== null) cancelAnimationFrame(focusFrame.current);
    },
    [],
  );

  const onInputChange = (event: ChangeEvent<HTMLInputElement>) => {
    // On the Hindi layouts only the keys write the field; the browser's own edits are not taken.
    if (!hindi) step(() => game.handleGameInput(event.target.value));
  };

  const onInputKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    const { key, code, shiftKey, ctrlKey, metaKey } = event;
    const altKey = altGraph.follow(event, hindi);
    step(() => {
      if (game.handleGameKeyDown({ key, code, shiftKey, altKey, ctrlKey, metaKey })) event.preventDefault();
    });
  };

  // During play a click anywhere on the card but a control leaves the keys in the field, where the game
  // needs them.
  const keepFieldFocus = (event: ReactMouseEvent) => {
    if (!state.running || event.button !== 0) return;
    if ((event.target as Element).closest("button, input, select, a")) return;
    event.preventDefault();
    focusInput();
  };

  const header = (
    <CardHeader
      title={ARCADE_TITLE}
      subtitle={ACTIVE_LAYOUT_PREFIX + LAYOUT_LABELS[layoutId] + ACTIVE_LAYOUT_SUFFIX}
      action={
        <div className="flex flex-wrap items-center justify-end gap-2">
          <Badge tone="neutral">Best: {best}</Badge>
          <Badge tone="emerald">Level {level}</Badge>
          <Badge tone="amber">
            <Flame className="h-3.5 w-3.5" aria-hidden />
            {state.combo}x Combo
          </Badge>
          <Button
            size="sm"
            variant={fullScreen ? "secondary" : "outline"}
            icon={fullScreen ? <Minimize2 {...ICON} /> : <Maximize2 {...ICON} />}
            title={FULL_SCREEN_TOOLTIP}
            onClick={() => setArcadeFullscreen(!fullScreenRef.current)}
            data-arcade-full-screen-toggle=""
          >
            {fullScreen ? "Exit Full Screen" : "Full Screen"}
          </Button>
        </div>
      }
    />
  );

  const choices = (
    <div className="flex flex-wrap items-center gap-2">
      {GAME_TABS.map(({ id, label, icon: Icon }) => (
        <Button
          key={id}
          size="sm"
          variant={state.game === id ? "primary" : "outline"}
          aria-pressed={state.game === id}
          icon={<Icon {...ICON} />}
          onClick={() => step(() => game.selectGame(id))}
        >
          {label}
        </Button>
      ))}
      <div className="ml-auto flex flex-wrap items-center gap-2">
        <span className="inline-flex items-center gap-1 text-xs font-medium text-gray-600">
          <Clock {...ICON} /> Time:
        </span>
        {GAME_DURATIONS.map((seconds) => (
          <Button
            key={seconds}
            size="sm"
            variant={state.duration === seconds ? "primary" : "outline"}
            aria-pressed={state.duration === seconds}
            disabled={state.running}
            onClick={() => step(() => game.setDuration(seconds))}
          >
            {seconds}s
          </Button>
        ))}
      </div>
    </div>
  );

  const tiles = (
    <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
      <Tile label="Score">{state.score}</Tile>
      <Tile label={state.game === "sentence_sprint" ? "Words Typed" : "Words Cleared"}>{state.wordsCleared}</Tile>
      <Tile label="Time Left">{state.timeLeft}s</Tile>
      {state.game === "falling_words" ? (
        <Tile label="Lives">
          <span className="inline-flex items-center gap-1.5">
            <Heart className="h-5 w-5 fill-red-500 text-red-500" aria-hidden />
            {state.lives}
          </span>
        </Tile>
      ) : (
        <Tile label="High Score">{best}</Tile>
      )}
    </div>
  );

  let body: ReactNode;
  if (state.running) {
    body = (
      <div className="flex flex-col gap-4">
        <div lang={hindi ? "hi" : undefined}>
          <PlayArea state={state} hindi={hindi} />
        </div>
        {/* The note sits in the gap above the field: in the flow it pushed the field down (under the
            footer on a small window) at every short i and back at the consonant after it. */}
        <div className="relative">
          {state.prefixHeld && (
            <p
              className="absolute inset-x-0 bottom-full text-center text-xs leading-4 font-medium text-amber-700"
              data-testid="pending-prefix"
            >
              <SignText text={PENDING_PREFIX_NOTE} />
            </p>
          )}
          <input
            ref={inputRef}
            type="text"
            data-typing-box=""
            value={state.input}
            placeholder={GAME_PLACEHOLDERS[state.game]}
            onChange={onInputChange}
            onKeyDown={onInputKeyDown}
            onKeyUp={(event) => altGraph.follow(event, hindi)}
            // The Hindi field types only through the game's own key handling, but the toolkit's input method
            // still starts compositions in it (a dead key, Control+Shift+U) and then takes the keys that
            // follow out of sight. Moving the focus away and back ends such a composition at once.
            onCompositionStart={
              hindi
                ? (event) => {
                    const field = event.currentTarget;
                    refocusing.current = true;
                    field.blur();
                    field.focus({ preventScroll: true });
                    refocusing.current = false;
                  }
                : undefined
            }
            onBlur={(event) => {
              // AltGr may be held through the field's own refocus, and its release still comes to the field.
              if (refocusing.current) return;
              altGraph.release();
              // A click on nothing that takes the focus (the page around the card) leaves the keys in the game.
              if (event.relatedTarget === null && document.hasFocus()) {
                requestAnimationFrame(() => {
                  if (document.activeElement === document.body) focusInput();
                });
              } else {
                keysBackAfterPressAway(event.relatedTarget, event.currentTarget);
              }
            }}
            autoComplete="off"
            autoCorrect="off"
            autoCapitalize="off"
            spellCheck={false}
            className={`mx-auto block w-full max-w-[32rem] rounded-xl border-2 border-forest-200 bg-white px-4 py-3 text-center text-lg text-gray-900 outline-none focus:border-forest-600 ${
              hindi ? "font-hindi" : "font-mono"
            }`}
          />
        </div>
      </div>
    );
  } else if (state.over) {
    body = (
      <div
        ref={resultRef}
        tabIndex={-1}
        role="group"
        aria-labelledby={resultTitleId}
        className="flex flex-col items-center gap-3 py-6 text-center outline-none"
        data-testid="arcade-result"
      >
        <Trophy className="h-10 w-10 text-amber-500" aria-hidden />
        <h4 id={resultTitleId} className="text-xl font-bold text-gray-900">Game Over! Final Score: {state.score}</h4>
        <p className="text-sm text-gray-700">
          You cleared <strong>{state.wordsCleared}</strong> words, reached <strong>Level {level}</strong>, and Best
          Score is <strong>{best}</strong>.
        </p>
        <Button size="sm" icon={<RotateCcw {...ICON} />} onClick={startGame}>
          Play Again
        </Button>
      </div>
    );
  } else {
    body = (
      <div className="flex flex-col items-center gap-4 py-6 text-center">
        <p className="text-sm text-gray-700">
          {GAME_INSTRUCTIONS[state.game].replace("{seconds}", String(state.duration))}
        </p>
        <Button icon={<Play {...ICON} />} onClick={startGame}>
          Start {state.duration}s Game
        </Button>
      </div>
    );
  }

  const card = (
    // The wrapper only keeps the focus where it is; it draws nothing.
    <div className="contents" onMouseDown={keepFieldFocus}>
      <Card>
        {header}
        <CardBody className="flex flex-col gap-4">
          {choices}
          {tiles}
          {body}
        </CardBody>
      </Card>
    </div>
  );

  if (!fullScreen) return card;
  return (
    <div
      ref={fullScreenLayerRef}
      className="fixed inset-0 z-50 m-0 overflow-y-auto bg-surface-50 p-2.5 sm:p-4"
      data-testid="arcade-full-screen"
    >
      <div className="mx-auto max-w-[72rem]">{card}</div>
    </div>
  );
}

function Tile({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rounded-xl border border-surface-200 bg-surface-50 px-4 py-3" data-tile={label}>
      <p className="text-[11px] font-semibold uppercase tracking-wider text-gray-500">{label}</p>
      <p className="mt-1 text-2xl font-bold tabular-nums text-gray-900">{children}</p>
    </div>
  );
}
