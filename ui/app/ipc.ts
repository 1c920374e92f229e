// The bridge to the desktop shell. A reply resolves with its JSON value; an error reply rejects with the
// core's error text itself (a string, not an Error).

export const WEB_PREVIEW_IPC_ERROR = "The desktop shell is not available in Web Preview.";

export function isDesktop(): boolean {
  return typeof window !== "undefined" && "__VELMORAN_IPC__" in window;
}

export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  const ipc = typeof window !== "undefined" ? window.__VELMORAN_IPC__ : undefined;
  if (!ipc) return Promise.reject(WEB_PREVIEW_IPC_ERROR);
  try {
    return Promise.resolve(ipc.invoke(cmd, args)) as Promise<T>;
  } catch (error) {
    // A bridge that throws instead of rejecting must still settle the caller's promise.
    return Promise.reject(error);
  }
}

/** The text to show for a failure that may be a plain string or an Error. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message || String(error);
  if (typeof error === "object" && error !== null && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message) return message;
  }
  return String(error);
}
