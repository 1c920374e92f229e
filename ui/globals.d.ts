// Build-time settings injected by Vite (see vite.config.ts).
declare const __APP_VERSION__: string;
declare const __DEFAULT_API_BASE_URL__: string;
declare const __VERIFY_BASE_URL__: string;
declare const __MAKER_WEBSITE_URL__: string;
declare const __CERTIFICATE_ISSUER_NAME__: string;

// The desktop shell installs this object before the page's own scripts run; Web Preview has none.
interface VelmoranIpc {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  /** Opens a channel for the host's messages during one command; gives its id for the command's args. */
  channel?(onMessage: (message: unknown) => void): number;
  closeChannel?(id: number): void;
}

interface Window {
  __VELMORAN_IPC__?: VelmoranIpc;
}
