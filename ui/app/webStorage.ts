// Two windows of the app share the web view's storage folder, and the web engine deletes the storage file when a
// window whose own copy of it holds no key closes: what the other window stored meanwhile went with it. A key that
// nothing removes keeps every window's copy from being empty.
const KEPT_KEY = "velmoran.storage";

export function keepWebStorage(): void {
  try {
    if (localStorage.getItem(KEPT_KEY) === null) localStorage.setItem(KEPT_KEY, "1");
  } catch {
    // No web storage (a full disk, storage switched off): nothing of it to lose either.
  }
}
