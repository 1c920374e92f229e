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
import { Button } from "../app/kit";
import { HINDI_FONTS, VOLUME_LABELS, type HindiFont, type SoundVolume } from "./sessionPrefs";

const ICON = { size: 14, "aria-hidden": true } as const;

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

export function SessionToolbar(p: SessionToolbarProps) {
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
        <Button size="sm" variant="secondary" icon={<Volume2 {...ICON} />} onClick={p.onToggleSound}>
          Sound On
        </Button>
      ) : (
        <Button size="sm" variant="outline" icon={<VolumeX {...ICON} />} onClick={p.onToggleSound}>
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
        <Button size="sm" variant="outline" icon={<BookOpen {...ICON} />} onClick={p.onShortcuts}>
          Shortcuts
        </Button>
      )}
      {p.showPause &&
        (p.paused ? (
          <Button size="sm" variant="primary" icon={<Play {...ICON} />} onClick={p.onTogglePause}>
            Resume
          </Button>
        ) : (
          <Button size="sm" variant="outline" icon={<Pause {...ICON} />} onClick={p.onTogglePause}>
            Pause
          </Button>
        ))}
      <Button
        size="sm"
        variant={p.keyboardShown ? "secondary" : "outline"}
        icon={<Keyboard {...ICON} />}
        onClick={p.onToggleKeyboard}
      >
        {p.keyboardShown ? "Hide Keyboard" : "Show Keyboard"}
      </Button>
      <Button
        size="sm"
        variant={p.dark ? "secondary" : "outline"}
        icon={p.dark ? <Sun {...ICON} /> : <Moon {...ICON} />}
        title="Toggle Eye-Comfort Dark Typing Surface"
        onClick={p.onToggleDark}
      >
        {p.dark ? "Light" : "Dark"}
      </Button>
      <Button
        size="sm"
        variant={p.fullScreen ? "secondary" : "outline"}
        icon={p.fullScreen ? <Minimize2 {...ICON} /> : <Maximize2 {...ICON} />}
        title="Toggle Full Screen (F11 / Esc)"
        onClick={p.onToggleFullScreen}
      >
        {p.fullScreen ? "Exit Full Screen" : "Full Screen"}
      </Button>
      <Button size="sm" variant="outline" icon={<RotateCcw {...ICON} />} onClick={p.onRestart}>
        Restart
      </Button>
    </div>
  );
}
