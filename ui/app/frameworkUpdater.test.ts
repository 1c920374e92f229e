import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { checkSignedUpdate, restartApp, type DownloadEvent } from "./frameworkUpdater";
import { APP_VERSION } from "./config";

const HANDLE = {
  rid: 7,
  version: "0.1.67",
  body: "Notes",
  currentVersion: APP_VERSION,
  date: "2025-01-02T03:04:05Z",
  rawJson: { version: "0.1.67" },
};

// A host that answers like the desktop shell: events reach the channel before the command settles.
function host(events: DownloadEvent[], failure?: string) {
  const channels = new Map<number, (message: unknown) => void>();
  const calls: [string, Record<string, unknown> | undefined][] = [];
  const ipc: VelmoranIpc = {
    invoke: vi.fn(async (cmd: string, args?: Record<string, unknown>) => {
      calls.push([cmd, args]);
      if (cmd === "plugin:updater|check") return HANDLE;
      if (cmd === "plugin:updater|download_and_install") {
        const deliver = channels.get(args?.onEvent as number);
        for (const event of events) deliver?.(event);
        if (failure) throw failure;
      }
      return null;
    }),
    channel: (onMessage) => {
      const id = channels.size + 1;
      channels.set(id, onMessage);
      return id;
    },
    closeChannel: (id) => {
      channels.delete(id);
    },
  };
  return { ipc, calls, channels };
}

afterEach(() => {
  delete window.__VELMORAN_IPC__;
});

describe("checkSignedUpdate", () => {
  let fake: ReturnType<typeof host>;
  beforeEach(() => {
    fake = host([{ event: "Started", data: { contentLength: 10 } }, { event: "Progress", data: { chunkLength: 10 } }, { event: "Finished" }]);
    window.__VELMORAN_IPC__ = fake.ipc;
  });

  it("gives the host's handle without its id, and installs through a channel that is closed afterwards", async () => {
    const update = await checkSignedUpdate();
    expect(update).toMatchObject({ version: "0.1.67", body: "Notes", currentVersion: APP_VERSION, date: HANDLE.date, rawJson: HANDLE.rawJson });
    expect(update).not.toHaveProperty("rid");
    const seen: DownloadEvent[] = [];
    await update!.downloadAndInstall((event) => seen.push(event));
    expect(seen.map((e) => e.event)).toEqual(["Started", "Progress", "Finished"]);
    expect(fake.calls[1]).toEqual(["plugin:updater|download_and_install", { rid: 7, onEvent: 1 }]);
    expect(fake.channels.size).toBe(0);
  });

  it("passes the host's failure on and still closes the channel", async () => {
    fake = host([], "The update package does not match its signature");
    window.__VELMORAN_IPC__ = fake.ipc;
    const update = await checkSignedUpdate();
    await expect(update!.downloadAndInstall(() => undefined)).rejects.toBe("The update package does not match its signature");
    expect(fake.channels.size).toBe(0);
  });

  it("gives null when the host finds nothing, and fails when the host refuses", async () => {
    window.__VELMORAN_IPC__ = { invoke: vi.fn().mockResolvedValueOnce(null).mockRejectedValueOnce("not available") };
    await expect(checkSignedUpdate()).resolves.toBeNull();
    await expect(checkSignedUpdate()).rejects.toBe("not available");
  });
});

describe("restartApp", () => {
  it("asks the process plugin to restart", async () => {
    const invoke = vi.fn().mockResolvedValue(null);
    window.__VELMORAN_IPC__ = { invoke };
    await restartApp();
    expect(invoke).toHaveBeenCalledWith("plugin:process|restart", {});
  });
});
