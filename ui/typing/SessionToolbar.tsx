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
import { memo } from "react";
import { Button } from "../app/kit";
import { HINDI_FONTS, VOLUME_LABELS, type HindiFont, type SoundVolume } from "./sessionPrefs";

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
}

// Its handlers keep their identity (the view passes stable ones), so a keystroke does not redraw it.
export const SessionToolbar = memo(function SessionToolbar(p: SessionToolbarProps) {
  return (
    <div className="flex flex-wrap items-center justify-end gap-2 text-xs" role="toolbar" aria-label="Typing session tools">
      <div className="inline-flex items-center gap-1">
        <Button size="sm" variant="outline" title="Decrease font size" onClick={() => p.onFontSize(-2)}>
          A-
        </Button>
        <span className="font-mono text-xs text-gray-600 tabular-nums" data-testid="font-size">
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
      {p.soundOn ? (
        <Button size="sm" variant="secondary" icon={ICONS.volumeOn} onClick={p.onToggleSound}>
          Sound On
        </Button>
      ) : (
        <Button size="sm" variant="outline" icon={ICONS.volumeOff} onClick={p.onToggleSound}>
          Sound Off
        </Button>
      )}
      {p.soundOn && (
        <Button size="sm" variant="outline" title="Cycle key sound volume" onClick={p.onCycleVolume}>
          {VOLUME_LABELS[p.volume]}
        </Button>
      )}
      {p.hindi && (
        <select
          aria-label="Hindi font style"
          className="rounded-lg border border-surface-200 bg-white px-2 py-1.5 text-xs text-gray-800"
          value={p.hindiFont}
          onChange={(event) => p.onHindiFont(event.target.value as HindiFont)}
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
      {p.showPause &&
        (p.paused ? (
          <Button size="sm" variant="primary" icon={ICONS.resume} onClick={p.onTogglePause}>
            Resume
          </Button>
        ) : (
          <Button size="sm" variant="outline" icon={ICONS.pause} onClick={p.onTogglePause}>
            Pause
          </Button>
        ))}
      <Button
        size="sm"
        variant={p.keyboardShown ? "secondary" : "outline"}
        icon={ICONS.keyboard}
        onClick={p.onToggleKeyboard}
      >
        {p.keyboardShown ? "Hide Keyboard" : "Show Keyboard"}
      </Button>
      <Button
        size="sm"
        variant={p.dark ? "secondary" : "outline"}
        icon={p.dark ? ICONS.light : ICONS.dark}
        title="Toggle Eye-Comfort Dark Typing Surface"
        onClick={p.onToggleDark}
      >
        {p.dark ? "Light" : "Dark"}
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
