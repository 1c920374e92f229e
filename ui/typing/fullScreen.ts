// Full screen of the typing view: the window itself inside the desktop shell, the document in a
// browser. Every failure is ignored; the view goes on at its current size.
import { invoke, isDesktop } from "../app/ipc";

export function setWindowFullScreen(on: boolean): void {
  try {
    if (isDesktop()) {
      invoke("plugin:window|set_fullscreen", { value: on }).catch(() => undefined);
      return;
    }
    const doc = document;
    if (on) {
      const request = doc.documentElement.requestFullscreen;
      if (typeof request === "function") request.call(doc.documentElement)?.catch(() => undefined);
    } else if (doc.fullscreenElement && typeof doc.exitFullscreen === "function") {
      doc.exitFullscreen()?.catch(() => undefined);
    }
  } catch {
    // Full screen refused: stay as we are.
  }
}
