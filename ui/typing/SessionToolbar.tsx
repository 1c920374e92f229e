// The toolbar of the typing card: display preferences and the run's controls.
import {
  BookOpen,
  Keyboard,
  Maximize2,
  Minimize2,
  Moon,
  Pause,
  Play,
  RotateCcw,
  Sun,
  Volume2,
  VolumeX,
} from "lucide-react";
import { memo, useLayoutEffect, useRef, type MouseEvent, type ReactNode, type SyntheticEvent } from "react";
import { Button } from "../app/kit";
import { HINDI_FONTS, VOLUME_LABELS, type HindiFont, type SoundVolume } from "./sessionPrefs";
import { refocusTypingBox } from "./typingFocus";
import { useListKeysBack } from "./useListKeysBack";

const ICON = { size: 14, "aria-hidden": true } as const;
// Made once: React skips an element it has already drawn, so a redraw of the toolbar leaves the icons be.
const ICONS = {
  volumeOn: <Volume2 {...ICON} />,
  volumeOff: <VolumeX {...ICON} />,
  shortcuts: <BookOpen {...ICON} />,
  resume: <Play {...ICON} />,
  pause: <Pause {...ICON} />,
  keyboard: <Keyboard {...ICON} />,
  light: <Sun {...ICON} />,
  dark: <Moon {...ICON} />,
  leaveFullScreen: <Minimize2 {...ICON} />,
  fullScreen: <Maximize2 {...ICON} />,
  restart: <RotateCcw {...ICON} />,
};

export interface SessionToolbarProps {
  fontSize: number;
  onFontSize: (delta: number) => void;
  autoScroll: boolean;
  onToggleAutoScroll: () => void;
  stopOnError: boolean;
  onToggleStopOnError: () => void;
  soundOn: boolean;
  onToggleSound: () => void;
  volume: SoundVolume;
  onCycleVolume: () => void;
  hindi: boolean;
  hindiFont: HindiFont;
  onHindiFont: (font: HindiFont) => void;
  onShortcuts: () => void;
  /** Whether the run may be paused at all: the pause button's place is kept only then. */
  canPause: boolean;
  /** The run is running (or paused): the pause button is shown. */
  showPause: boolean;
  paused: boolean;
  onTogglePause: () => void;
  keyboardShown: boolean;
  onToggleKeyboard: () => void;
  dark: boolean;
  onToggleDark: () => void;
  fullScreen: boolean;
  onToggleFullScreen: () => void;
  onRestart: () => void;
  /** Called after every action of the toolbar, once its own handler has run. */
  onAfterAction: () => void;
}

// Sized for the widest of its labels (the others are laid out unseen beside it), so that a change of
// label moves nothing next to it.
export function StableLabel({ label, others }: { label: string; others: readonly string[] }) {
  return (
    <span
      data-other={others[0]}
      data-third={others[1]}
      className="inline-flex flex-col items-center before:invisible before:h-0 before:overflow-hidden before:content-[attr(data-other)] after:invisible after:h-0 after:overflow-hidden after:content-[attr(data-third)]"
    >
      {label}
    </span>
  );
}

function labelOf<T extends string>(labels: readonly T[], shown: T) {
  return <StableLabel label={shown} others={labels.filter((label) => label !== shown)} />;
}

// A control that is not shown keeps its place unseen, so the controls after it do not move.
function Slot({ shown, children }: { shown: boolean; children: ReactNode }) {
  const slot = useRef<HTMLSpanElement>(null);
  const wasShown = useRef(shown);
  // A control hidden while it holds the focus (Pause when the clock ends the run) would leave the keys with
  // nothing: the typing box takes them.
  useLayoutEffect(() => {
    const hidden = wasShown.current && !shown;
    wasShown.current = shown;
    const focused = document.activeElement;
    if (hidden && (focused === document.body || slot.current?.contains(focused))) refocusTypingBox();
  }, [shown]);
  return (
    <span ref={slot} className={shown ? "inline-flex" : "invisible inline-flex"} aria-hidden={!shown || undefined} inert={!shown}>
      {children}
    </span>
  );
}

// A press on a control leaves the focus in the typing box (the select excepted: it needs the focus to
// open); the view hands the focus back after every action too (the toolbar's own click and change
// handlers run after those of its controls).
function keepFocus(event: MouseEvent) {
  if (!(event.target instanceof HTMLSelectElement || event.target instanceof HTMLOptionElement)) {
    event.preventDefault();
  }
}

const SOUND_LABELS = ["Sound On", "Sound Off"] as const;
const PAUSE_LABELS = ["Pause", "Resume"] as const;
const KEYBOARD_LABELS = ["Hide Keyboard", "Show Keyboard"] as const;
const SURFACE_LABELS = ["Light", "Dark"] as const;

// Its handlers keep their identity (the view passes stable ones), so a keystroke does not redraw it.
// Every control keeps its place whatever the run or the preferences do: labels are sized for their
// widest text and a hidden control leaves its slot empty, so nothing moves or wraps under the pointer.
export const SessionToolbar = memo(function SessionToolbar(p: SessionToolbarProps) {
  const volumeLabels = Object.values(VOLUME_LABELS);
  const fontListKeys = useListKeysBack();
  const afterControl = (event: SyntheticEvent) => {
    if (!(event.target instanceof HTMLSelectElement)) p.onAfterAction();
  };
  return (
    <div
      className="flex min-w-0 flex-1 flex-wrap items-center justify-end gap-2 text-xs"
      role="toolbar"
      aria-label="Typing session tools"
      onMouseDown={keepFocus}
      // A quick click on the font list ends in a click on it once the list is open: handing the focus back
      // then would close it at once. The list hands it back itself.
      onClick={afterControl}
      onChange={afterControl}
    >
      <div className="inline-flex items-center gap-1">
        <Button size="sm" variant="outline" title="Decrease font size" onClick={() => p.onFontSize(-2)}>
          A-
        </Button>
        <span className="w-9 text-center font-mono text-xs leading-none text-gray-600 tabular-nums" data-testid="font-size">
          {p.fontSize}px
        </span>
        <Button size="sm" variant="outline" title="Increase font size" onClick={() => p.onFontSize(2)}>
          A+
        </Button>
      </div>
      <label className="inline-flex items-center gap-1.5 text-gray-700 cursor-pointer">
        <input type="checkbox" checked={p.autoScroll} onChange={p.onToggleAutoScroll} />
        Auto Scroll
      </label>
      <label
        className="inline-flex items-center gap-1.5 text-gray-700 cursor-pointer"
        title="Lock cursor until the correct character is typed"
      >
        <input type="checkbox" checked={p.stopOnError} onChange={p.onToggleStopOnError} />
        Stop on Error
      </label>
      <Button
        size="sm"
        variant={p.soundOn ? "secondary" : "outline"}
        icon={p.soundOn ? ICONS.volumeOn : ICONS.volumeOff}
        onClick={p.onToggleSound}
      >
        {labelOf(SOUND_LABELS, p.soundOn ? "Sound On" : "Sound Off")}
      </Button>
      <Slot shown={p.soundOn}>
        <Button size="sm" variant="outline" title={p.soundOn ? "Cycle key sound volume" : undefined} onClick={p.onCycleVolume}>
          {labelOf(volumeLabels, VOLUME_LABELS[p.volume])}
        </Button>
      </Slot>
      {p.hindi && (
        <select
          aria-label="Hindi font style"
          className="rounded-lg border border-surface-200 bg-white px-2 py-1.5 text-xs text-gray-800"
          value={p.hindiFont}
          onMouseDown={fontListKeys.onMouseDown}
          onKeyDown={fontListKeys.onKeyDown}
          onBlur={fontListKeys.onBlur}
          onChange={(event) => {
            p.onHindiFont(event.target.value as HindiFont);
            if (!fontListKeys.changedByKey()) p.onAfterAction();
          }}
        >
          {HINDI_FONTS.map((font) => (
            <option key={font.value} value={font.value}>
              {font.label}
            </option>
          ))}
        </select>
      )}
      {p.hindi && (
        <Button size="sm" variant="outline" icon={ICONS.shortcuts} onClick={p.onShortcuts}>
          Shortcuts
        </Button>
      )}
      {p.canPause && (
        <Slot shown={p.showPause}>
          <Button
            size="sm"
            variant={p.paused ? "primary" : "outline"}
            icon={p.paused ? ICONS.resume : ICONS.pause}
            onClick={p.onTogglePause}
          >
            {labelOf(PAUSE_LABELS, p.paused ? "Resume" : "Pause")}
          </Button>
        </Slot>
      )}
      <Button
        size="sm"
        variant={p.keyboardShown ? "secondary" : "outline"}
        icon={ICONS.keyboard}
        onClick={p.onToggleKeyboard}
      >
        {labelOf(KEYBOARD_LABELS, p.keyboardShown ? "Hide Keyboard" : "Show Keyboard")}
      </Button>
      <Button
        size="sm"
        variant={p.dark ? "secondary" : "outline"}
        icon={p.dark ? ICONS.light : ICONS.dark}
        title="Toggle Eye-Comfort Dark Typing Surface"
        onClick={p.onToggleDark}
      >
        {labelOf(SURFACE_LABELS, p.dark ? "Light" : "Dark")}
      </Button>
      <Button
        size="sm"
        variant={p.fullScreen ? "secondary" : "outline"}
        icon={p.fullScreen ? ICONS.leaveFullScreen : ICONS.fullScreen}
        title="Toggle Full Screen (F11 / Esc)"
        onClick={p.onToggleFullScreen}
      >
        {p.fullScreen ? "Exit Full Screen" : "Full Screen"}
      </Button>
      <Button size="sm" variant="outline" icon={ICONS.restart} onClick={p.onRestart}>
        Restart
      </Button>
    </div>
  );
});
