import { act, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { SignedUpdate } from "./frameworkUpdater";

const helpers = vi.hoisted(() => ({ installSignedUpdate: vi.fn() }));
vi.mock("./updates", () => helpers);

const { forgetFinishedInstall, startSignedInstall, useSignedInstall } = await import("./updateInstall");

const UPDATE = { version: "0.3.0" } as SignedUpdate;

/** An install that the test drives: status reports, then success or failure. */
function controlledInstall() {
  const control: { report: (status: string) => void; finish: () => void; fail: (reason: unknown) => void } = {
    report: () => undefined,
    finish: () => undefined,
    fail: () => undefined,
  };
  helpers.installSignedUpdate.mockImplementation(
    (_update: SignedUpdate, setStatus: (status: string) => void) =>
      new Promise<void>((resolve, reject) => {
        control.report = setStatus;
        control.finish = resolve;
        control.fail = reject;
      }),
  );
  return control;
}

function Probe({ name }: { name: string }) {
  const { installing, status } = useSignedInstall();
  return (
    <p data-testid={name}>
      {installing ? "installing" : "idle"}|{status ?? ""}
    </p>
  );
}

const shown = (name: string) => screen.getByTestId(name).textContent;

beforeEach(async () => {
  helpers.installSignedUpdate.mockReset();
  // Settle any install left running by an earlier test, then start idle.
  await act(async () => undefined);
  forgetFinishedInstall();
});

describe("the shared signed install", () => {
  it("runs one install for every caller and shows its progress to all of them", async () => {
    const install = controlledInstall();
    render(
      <>
        <Probe name="banner" />
        <Probe name="settings" />
      </>,
    );
    expect(shown("banner")).toBe("idle|");

    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = startSignedInstall(UPDATE);
      second = startSignedInstall({ version: "0.3.0" } as SignedUpdate);
    });
    expect(helpers.installSignedUpdate).toHaveBeenCalledExactlyOnceWith(UPDATE, expect.any(Function));
    expect(second).toBe(first);
    expect(shown("settings")).toBe("installing|");

    act(() => install.report("Downloading signed update (40%)..."));
    expect(shown("banner")).toBe("installing|Downloading signed update (40%)...");
    expect(shown("settings")).toBe("installing|Downloading signed update (40%)...");

    // A check while it runs keeps it.
    act(() => forgetFinishedInstall());
    expect(shown("settings")).toBe("installing|Downloading signed update (40%)...");

    await act(async () => install.fail("The update package does not match its signature"));
    await expect(first).resolves.toBeUndefined();
    expect(shown("banner")).toBe("idle|Install failed: The update package does not match its signature");
    expect(shown("settings")).toBe(shown("banner"));
  });

  it("can be retried after a failure, and a later check forgets the failure", async () => {
    let install = controlledInstall();
    render(<Probe name="card" />);
    act(() => void startSignedInstall(UPDATE));
    await act(async () => install.fail(new Error("network down")));
    expect(shown("card")).toBe("idle|Install failed: network down");

    act(() => forgetFinishedInstall());
    expect(shown("card")).toBe("idle|");

    install = controlledInstall();
    act(() => void startSignedInstall(UPDATE));
    expect(helpers.installSignedUpdate).toHaveBeenCalledTimes(2);
    act(() => install.report("Installing update and restarting..."));
    await act(async () => install.finish());
    // Finished: the restart was requested, so the buttons stay disabled with the last line.
    expect(shown("card")).toBe("installing|Installing update and restarting...");
  });
});
