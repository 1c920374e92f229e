// Synthesised key sounds: a short click for a keystroke, a lower buzz for an error. One audio
// context per session view, made at the first sound; every failure is ignored.

interface Tone {
  type: OscillatorType;
  frequency: number;
  gain: number;
  fadeAt: number;
  stopAt: number;
}

const NORMAL: Tone = { type: "triangle", frequency: 720, gain: 0.03, fadeAt: 0.025, stopAt: 0.03 };
const ERROR: Tone = { type: "sawtooth", frequency: 210, gain: 0.06, fadeAt: 0.07, stopAt: 0.075 };
// A running context renders silence all the time (a few per cent of a core in the web engine), so it
// is suspended once the keys have been quiet this long, and resumed by the next sound.
export const SUSPEND_AFTER_MS = 2000;
// A running context whose clock has not moved since its last sound has lost its audio output (the sound
// server died or hangs). Asking it to suspend or close then blocks the page until the server returns,
// maybe for good: it is left as it is, the keys go on silent on it, and once the view closes it is kept
// here, so that collecting it does not touch it either.
const stranded: AudioContext[] = [];
// How long a running clock is given to move before a context is judged when the view closes.
const CLOCK_CHECK_MS = 300;

type AudioContextClass = typeof AudioContext;

function audioContextClass(): AudioContextClass | null {
  if (typeof window === "undefined") return null;
  const w = window as unknown as { AudioContext?: AudioContextClass; webkitAudioContext?: AudioContextClass };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

function closeQuietly(context: AudioContext): void {
  try {
    context.close().catch(() => undefined);
  } catch {
    // Already closed.
  }
}

export class KeySound {
  private context: AudioContext | null = null;
  private suspendTimer: ReturnType<typeof setTimeout> | undefined;
  /** The context's clock at its last sound. */
  private clockAtSound = 0;

  play(error: boolean, volume: number): void {
    try {
      const context = this.ensureContext();
      if (!context) return;
      if (context.state === "suspended") context.resume().catch(() => undefined);
      const tone = error ? ERROR : NORMAL;
      const oscillator = context.createOscillator();
      const gain = context.createGain();
      const t = context.currentTime;
      oscillator.type = tone.type;
      oscillator.frequency.setValueAtTime(tone.frequency, t);
      gain.gain.setValueAtTime(tone.gain * volume, t);
      gain.gain.exponentialRampToValueAtTime(0.001, t + tone.fadeAt);
      oscillator.connect(gain);
      gain.connect(context.destination);
      oscillator.start(t);
      oscillator.stop(t + tone.stopAt);
      this.clockAtSound = t;
      this.suspendWhenQuiet(context);
    } catch {
      // A missing or broken audio output only silences the keys.
    }
  }

  close(): void {
    clearTimeout(this.suspendTimer);
    const context = this.context;
    this.context = null;
    if (!context) return;
    if (context.state !== "running") {
      closeQuietly(context);
      return;
    }
    const before = context.currentTime;
    setTimeout(() => {
      if (context.currentTime > before) closeQuietly(context);
      else stranded.push(context);
    }, CLOCK_CHECK_MS);
  }

  private suspendWhenQuiet(context: AudioContext): void {
    clearTimeout(this.suspendTimer);
    this.suspendTimer = setTimeout(() => {
      if (context.state === "running" && context.currentTime > this.clockAtSound) {
        context.suspend().catch(() => undefined);
      }
    }, SUSPEND_AFTER_MS);
  }

  private ensureContext(): AudioContext | null {
    if (this.context) return this.context;
    const Context = audioContextClass();
    if (!Context) return null;
    this.context = new Context();
    return this.context;
  }
}
