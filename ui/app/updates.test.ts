import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { DownloadEvent, SignedUpdate } from "./frameworkUpdater";
import { APP_VERSION } from "./config";

const framework = vi.hoisted(() => ({ checkSignedUpdate: vi.fn(), restartApp: vi.fn() }));
vi.mock("./frameworkUpdater", () => framework);

const { checkForUpdate, downloadPageOf, installSignedUpdate } = await import("./updates");

const CORE_RESULT = {
  updateAvailable: true,
  currentVersion: APP_VERSION,
  latestVersion: "0.2.0",
  releaseNotes: "notes",
  downloadUrl: "https://cloud.test/dl",
  message: "Update available: v0.2.0",
};

function signed(version: string, events: DownloadEvent[] = [], failure?: string): SignedUpdate {
  return {
    version,
    body: "Signed notes",
    currentVersion: APP_VERSION,
    rawJson: {},
    downloadAndInstall: async (onEvent) => {
      for (const event of events) onEvent(event);
      if (failure) throw failure;
    },
  };
}

let invoke: Mock<VelmoranIpc["invoke"]>;

beforeEach(() => {
  framework.checkSignedUpdate.mockReset().mockResolvedValue(null);
  framework.restartApp.mockReset().mockResolvedValue(undefined);
  invoke = vi.fn<VelmoranIpc["invoke"]>().mockResolvedValue(CORE_RESULT);
  window.__VELMORAN_IPC__ = { invoke };
});
afterEach(() => {
  delete window.__VELMORAN_IPC__;
});

describe("checkForUpdate", () => {
  it("offers a signed package found by the framework without asking the core", async () => {
    const update = signed("0.3.0");
    framework.checkSignedUpdate.mockResolvedValue(update);
    await expect(checkForUpdate("https://cloud.test", APP_VERSION)).resolves.toEqual({
      signedUpdate: update,
      result: {
        updateAvailable: true,
        currentVersion: APP_VERSION,
        latestVersion: "0.3.0",
        releaseNotes: "Signed notes",
        downloadUrl: null,
        message: "Signed update v0.3.0 is ready to install.",
      },
    });
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each([
    ["finds nothing", () => framework.checkSignedUpdate.mockResolvedValue(null)],
    ["fails", () => framework.checkSignedUpdate.mockRejectedValue("no updater")],
  ])("falls back to the core's check when the framework %s", async (_what, arrange) => {
    arrange();
    await expect(checkForUpdate("https://cloud.test", APP_VERSION)).resolves.toEqual({
      result: CORE_RESULT,
      signedUpdate: null,
    });
    expect(invoke).toHaveBeenCalledWith("check_app_updates", { apiBaseUrl: "https://cloud.test" });
  });

  it("fails with the core's failure", async () => {
    invoke.mockRejectedValue("Command check_app_updates not found");
    await expect(checkForUpdate("https://cloud.test", APP_VERSION)).rejects.toBe("Command check_app_updates not found");
  });

  it("never asks the framework updater outside the shell", async () => {
    delete window.__VELMORAN_IPC__;
    await expect(checkForUpdate("https://cloud.test", APP_VERSION)).rejects.toBeDefined();
    expect(framework.checkSignedUpdate).not.toHaveBeenCalled();
  });
});

describe("installSignedUpdate", () => {
  const statuses = async (update: SignedUpdate) => {
    const seen: string[] = [];
    await installSignedUpdate(update, (status) => seen.push(status));
    return seen;
  };

  it("reports progress in whole percentages and restarts", async () => {
    const seen = await statuses(
      signed("0.3.0", [
        { event: "Started", data: { contentLength: 300 } },
        { event: "Progress", data: { chunkLength: 100 } },
        { event: "Progress", data: { chunkLength: 101 } },
        { event: "Finished" },
      ]),
    );
    expect(seen).toEqual([
      "Downloading signed update...",
      "Downloading signed update (0%)...",
      "Downloading signed update (33%)...",
      "Downloading signed update (67%)...",
      "Installing update and restarting...",
    ]);
    expect(framework.restartApp).toHaveBeenCalledTimes(1);
  });

  it("stays at 0% without a length, and stops at 100% past it", async () => {
    expect(
      await statuses(
        signed("0.3.0", [
          { event: "Started", data: {} },
          { event: "Progress", data: { chunkLength: 500 } },
          { event: "Finished" },
        ]),
      ),
    ).toEqual(["Downloading signed update...", "Downloading signed update (0%)...", "Installing update and restarting..."]);
    const past = await statuses(
      signed("0.3.0", [
        { event: "Started", data: { contentLength: 10 } },
        { event: "Progress", data: { chunkLength: 25 } },
      ]),
    );
    expect(past.at(-1)).toBe("Downloading signed update (100%)...");
  });

  it("fails with the install's failure and does not restart", async () => {
    await expect(installSignedUpdate(signed("0.3.0", [], "signature mismatch"), () => undefined)).rejects.toBe(
      "signature mismatch",
    );
    expect(framework.restartApp).not.toHaveBeenCalled();
  });
});

describe("downloadPageOf", () => {
  // The browser opener takes only lower-case schemes; the address itself keeps its case.
  it.each([
    ["http://127.0.0.1:8765/", "http://127.0.0.1:8765/downloads/"],
    ["https://api.velmoran.example", "https://api.velmoran.example/downloads/"],
    ["HTTPS://Api.Velmoran.example//", "https://Api.Velmoran.example/downloads/"],
    ["Http://localhost:8000/Base", "http://localhost:8000/Base/downloads/"],
  ])("%s", (address, page) => {
    expect(downloadPageOf(address)).toBe(page);
  });
});
