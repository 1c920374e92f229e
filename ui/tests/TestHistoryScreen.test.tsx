import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { TypingTestResult } from "../app/types";
import { result } from "./testing/fixtures";
import { deferred } from "../app/testing/deferred";

const api = vi.hoisted(() => ({ listTypingTestResults: vi.fn() }));
vi.mock("../app/commandApi", () => api);

const { TestHistoryScreen, HISTORY_EMPTY_TEXT } = await import("./TestHistoryScreen");

const LIST = [
  result("aaaa1111", true, { layoutId: "layout-hi-remington-gail", netWpm: 31.5, accuracy: 97.25, durationSec: 300 }),
  result("bbbb2222", false, { layoutId: "layout-hi-inscript", netWpm: 18.49, accuracy: 88.05 }),
  result("cccc3333", true),
];

const rowTexts = () =>
  screen
    .queryAllByRole("row")
    .slice(1)
    .map((row) => within(row).getAllByRole("cell").map((cell) => cell.textContent));

beforeEach(() => {
  api.listTypingTestResults.mockReset();
});

describe("the test history", () => {
  it("lists the student's 50 newest results with the columns in order", async () => {
    api.listTypingTestResults.mockResolvedValue(LIST);
    render(<TestHistoryScreen studentId="s-1" desktopActive />);
    await screen.findByText("VLR-2026-AAAA1111");
    expect(api.listTypingTestResults).toHaveBeenCalledExactlyOnceWith("s-1", 50);
    expect(screen.getAllByRole("columnheader").map((h) => h.textContent)).toEqual([
      "Date",
      "Layout",
      "Net WPM",
      "Accuracy",
      "Duration",
      "Certificate",
      "Result",
    ]);
    expect(rowTexts().map((cells) => cells.slice(1))).toEqual([
      ["Hindi (Remington Gail)", "32 WPM", "97.3%", "300s", "VLR-2026-AAAA1111", "Passed"],
      ["Hindi (Inscript)", "18 WPM", "88.1%", "60s", "—", "Retry"],
      ["English (QWERTY)", "29 WPM", "96.3%", "60s", "VLR-2026-CCCC3333", "Passed"],
    ]);
    expect(rowTexts()[0][0]).not.toMatch(/Invalid/);
  });

  it.each([
    ["Passed", ["aaaa1111", "cccc3333"]],
    ["Retry", ["bbbb2222"]],
    ["All", ["aaaa1111", "bbbb2222", "cccc3333"]],
  ])("filters the loaded list by %s without asking again", async (label, ids) => {
    api.listTypingTestResults.mockResolvedValue(LIST);
    render(<TestHistoryScreen studentId="s-1" desktopActive />);
    await screen.findByText("VLR-2026-AAAA1111");
    await userEvent.click(screen.getByRole("button", { name: label }));
    expect(screen.getByRole("button", { name: label }).getAttribute("aria-pressed")).toBe("true");
    const expected = LIST.filter((r) => ids.includes(r.id)).map((r) => (r.passed ? r.certificateCode : "—"));
    expect(rowTexts().map((cells) => cells[5])).toEqual(expected);
    expect(api.listTypingTestResults).toHaveBeenCalledTimes(1);
  });

  it("shows the empty text when no row passes the filter", async () => {
    api.listTypingTestResults.mockResolvedValue([LIST[0]]);
    render(<TestHistoryScreen studentId="s-1" desktopActive />);
    await screen.findByText("VLR-2026-AAAA1111");
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    screen.getByText(HISTORY_EMPTY_TEXT);
  });

  it.each([
    ["in Web Preview", "s-1", false],
    ["for the guest placeholder", "preview-guest", true],
  ])("asks nothing %s and shows the empty text", (_name, studentId, desktopActive) => {
    render(<TestHistoryScreen studentId={studentId} desktopActive={desktopActive} />);
    expect(api.listTypingTestResults).not.toHaveBeenCalled();
    screen.getByText(HISTORY_EMPTY_TEXT);
  });

  it.each([
    ["still on its way", () => new Promise<never>(() => undefined)],
    ["refused", () => Promise.reject(new Error("Database mutex poisoned"))],
  ])("shows none of the last student's rows while the new student's list is %s", async (_name, reply) => {
    api.listTypingTestResults.mockResolvedValueOnce(LIST).mockImplementationOnce(reply);
    const { rerender } = render(<TestHistoryScreen studentId="s-1" desktopActive />);
    await screen.findByText("VLR-2026-AAAA1111");
    rerender(<TestHistoryScreen studentId="s-2" desktopActive />);
    await act(async () => undefined);
    expect(rowTexts()).toEqual([]);
    screen.getByText(HISTORY_EMPTY_TEXT);
    expect(screen.queryByText(/mutex/)).toBeNull();
  });

  it("loads the new student's list and drops a late reply for the previous one", async () => {
    const first = deferred<TypingTestResult[]>();
    const second = deferred<TypingTestResult[]>();
    api.listTypingTestResults.mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const { rerender } = render(<TestHistoryScreen studentId="s-1" desktopActive />);
    rerender(<TestHistoryScreen studentId="s-2" desktopActive />);
    expect(api.listTypingTestResults).toHaveBeenLastCalledWith("s-2", 50);
    await act(async () => second.resolve([LIST[1]]));
    await act(async () => first.resolve(LIST));
    expect(rowTexts().map((cells) => cells[1])).toEqual(["Hindi (Inscript)"]);
  });
});
