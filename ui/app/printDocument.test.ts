import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { printDocument } from "./printDocument";

let clock = 10_000;
beforeEach(() => {
  clock += 10_000; // past any print an earlier test left behind (QUEUED_CLICKS_MS)
  vi.useFakeTimers({ toFake: ["setTimeout"] });
  vi.spyOn(performance, "now").mockImplementation(() => clock);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it("prints once for a double click, whether the second comes before the dialog or right after it closes", () => {
  const titles: string[] = [];
  // The dialog holds the page for two seconds; a click made meanwhile is handled as soon as it closes.
  vi.spyOn(window, "print").mockImplementation(() => {
    titles.push(document.title);
    clock += 2000;
  });
  document.title = "Velmoran";
  printDocument("Certificate VLR-1");
  printDocument("Certificate VLR-1"); // before the dialog opened
  vi.runAllTimers();
  clock += 20;
  printDocument("Certificate VLR-1"); // waited behind the dialog
  vi.runAllTimers();
  expect(titles).toEqual(["Certificate VLR-1"]);
  expect(document.title).toBe("Velmoran");

  // A print asked for afterwards is a print of its own.
  clock += 1000;
  printDocument("Progress Report Asha");
  vi.runAllTimers();
  expect(titles).toEqual(["Certificate VLR-1", "Progress Report Asha"]);
});

it("in the desktop shell, hands the name over and prints only once the shell has answered", async () => {
  const events: string[] = [];
  let answer: () => void = () => {};
  const handlers = {
    velmoranPrintName: {
      postMessage: (name: string) => {
        events.push(`name ${name}`);
        return new Promise<void>((resolve) => (answer = resolve));
      },
    },
  };
  Object.assign(window, { webkit: { messageHandlers: handlers } });
  try {
    vi.spyOn(window, "print").mockImplementation(() => events.push(`print ${document.title}`));
    clock += 5000;
    printDocument("Certificate VLR-2");
    vi.runAllTimers();
    await Promise.resolve();
    expect(events).toEqual(["name Certificate VLR-2"]);
    answer();
    await vi.waitFor(() => expect(events).toEqual(["name Certificate VLR-2", "print Certificate VLR-2"]));

    // A shell that refuses the name still prints.
    handlers.velmoranPrintName.postMessage = () => Promise.reject(new Error("gone"));
    clock += 5000;
    printDocument("Progress Report Asha");
    vi.runAllTimers();
    await vi.waitFor(() => expect(events.at(-1)).toBe("print Progress Report Asha"));
  } finally {
    delete (window as { webkit?: unknown }).webkit;
  }
});

it("puts the scroll back once the print is over, also when the print ends after window.print() returned", () => {
  const main = document.body.appendChild(document.createElement("main"));
  let top = 0;
  Object.defineProperty(main, "scrollTop", { get: () => top, set: (v: number) => (top = v) });
  try {
    // The desktop tests' host prints after window.print() has returned; laying the page out for paper moves it.
    vi.spyOn(window, "print").mockImplementation(() => {});
    top = 300;
    clock += 5000;
    printDocument("Exam Scorecard");
    vi.runAllTimers();
    top = 40;
    window.dispatchEvent(new Event("afterprint"));
    expect(top).toBe(300);
  } finally {
    main.remove();
  }
});
