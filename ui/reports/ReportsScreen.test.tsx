import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { EMPTY_PROGRESS_SUMMARY } from "../app/rootModel";
import type { ProgressSummary, TypingTestResult } from "../app/types";
import { result } from "./resultFixture";

// The QR images are made by hand here, so a test decides when each one is ready; the image names the link.
const qr = vi.hoisted(() => ({
  pending: [] as { text: string; resolve: (url: string) => void; reject: (error: unknown) => void; done?: boolean }[],
}));
vi.mock("qrcode", () => ({
  default: {
    toDataURL: (text: string) =>
      new Promise<string>((resolve, reject) => qr.pending.push({ text, resolve, reject })),
  },
}));

const { ReportsScreen } = await import("./ReportsScreen");

/** Finishes the newest open request for the QR image of `code`, once it has been made. */
async function finishQr(code: string) {
  const newest = () => qr.pending.findLast((request) => request.text === LINK(code) && !request.done);
  await waitFor(() => expect(newest()).toBeDefined());
  const request = newest()!;
  request.done = true;
  await act(async () => request.resolve(`data:image/png;base64,${btoa(request.text)}`));
}

/** The link the shown QR image holds, or null when none is shown. */
function shownQrLink(): string | null {
  const img = screen.queryByAltText("Verify Certificate QR");
  return img === null ? null : atob(img.getAttribute("src")!.split(",")[1]);
}

type Lister = (args: { studentId: string; limit: number }) => Promise<TypingTestResult[]>;

function installShell(list: Lister) {
  const invoke = vi.fn((cmd: string, args: Record<string, unknown> = {}) =>
    cmd === "list_typing_test_results"
      ? list(args as { studentId: string; limit: number })
      : Promise.reject(`Command ${cmd} not found`),
  );
  window.__VELMORAN_IPC__ = { invoke };
  return invoke;
}

const LINK = (code: string) => `https://verify.velmoran.example/verify/?code=${code}`;

const certificate = () => screen.getByTestId("certificate");
const selectors = () =>
  within(screen.getByRole("group", { name: "Certificates" }))
    .getAllByRole("button")
    .map((b) => [b.textContent, b.getAttribute("aria-pressed")]);

const show = (props: Partial<{ studentId: string; studentName: string; summary: ProgressSummary; desktopActive: boolean }>) => (
  <ReportsScreen
    studentId="s-1"
    studentName="Asha Verma"
    summary={EMPTY_PROGRESS_SUMMARY}
    desktopActive={true}
    {...props}
  />
);

beforeEach(() => {
  qr.pending = [];
});
afterEach(() => {
  delete window.__VELMORAN_IPC__;
});

describe("ReportsScreen", () => {
  it("in Web Preview shows the summary it is given and no certificates, without calling the core", () => {
    const invoke = installShell(() => Promise.resolve([result("a")]));
    render(show({ desktopActive: false }));
    expect(screen.getByText("Summary for Asha Verma")).toBeTruthy();
    const figures = [...document.querySelectorAll("dl > div")].map((d) => d.textContent);
    expect(figures).toEqual(["Average Speed0 WPM", "Best Speed0 WPM", "Average Accuracy0.0%", "Lessons Completed0 / 10"]);
    expect(screen.getByText(/^No certificates earned yet\./)).toBeTruthy();
    expect(invoke).not.toHaveBeenCalled();
  });

  it("lists the passed results with a code, newest first, and shows the newest with its QR code", async () => {
    const invoke = installShell(() =>
      Promise.resolve([
        result("aaaa0001", { netWpm: 42.5, accuracy: 97.25, completedAt: "2026-03-02T09:30:00.123456+00:00" }),
        result("fail0001", { passed: false, certificateCode: null }),
        result("bbbb0001", { netWpm: 38.4, accuracy: 95 }),
      ]),
    );
    render(show({ summary: { ...EMPTY_PROGRESS_SUMMARY, avgNetWpm: 40.5, bestNetWpm: 42.5, avgAccuracy: 96.25, lessonsCompleted: 3, totalLessons: 64 } }));
    await screen.findByTestId("certificate");
    expect(invoke.mock.calls).toEqual([["list_typing_test_results", { studentId: "s-1", limit: 50 }]]);
    expect([...document.querySelectorAll("dl dd")].map((d) => d.textContent)).toEqual(["41 WPM", "43 WPM", "96.3%", "3 / 64"]);
    expect(selectors()).toEqual([
      ["VLR-2026-AAAA0001 (43 WPM)", "true"],
      ["VLR-2026-BBBB0001 (38 WPM)", "false"],
    ]);
    const text = certificate().textContent;
    for (const part of [
      "Velmoran Software",
      "Velmoran Typing Tutor • Official Skill Assessment",
      "Certificate of Typing Proficiency",
      "This is to certify that",
      "Asha Verma",
      "has successfully qualified the typing proficiency assessment with a verified net speed of 43 WPM and 97.3% accuracy.",
      `Issued: ${new Date(Date.UTC(2026, 2, 2, 9, 30)).toLocaleDateString()}`,
      "VLR-2026-AAAA0001",
    ]) {
      expect(text).toContain(part);
    }
    expect(within(certificate()).getByAltText("Velmoran Logo").getAttribute("src")).toBe("/logo.png");
    expect(shownQrLink()).toBeNull();
    await finishQr("VLR-2026-AAAA0001");
    expect(shownQrLink()).toBe(LINK("VLR-2026-AAAA0001"));
    expect(screen.getByText("Scan to Verify")).toBeTruthy();
  });

  it("shows another certificate at once, without a QR code until its own is ready", async () => {
    installShell(() => Promise.resolve([result("aaaa0001"), result("bbbb0001")]));
    render(show({}));
    await screen.findByTestId("certificate");
    await finishQr("VLR-2026-AAAA0001");
    await userEvent.click(screen.getByRole("button", { name: /VLR-2026-BBBB0001/ }));
    expect(certificate().textContent).toContain("VLR-2026-BBBB0001");
    expect(shownQrLink()).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: /VLR-2026-AAAA0001/ }));
    expect(shownQrLink()).toBe(LINK("VLR-2026-AAAA0001"));
    // The image for B arrives after the selection went back to A: it is not shown over A.
    await finishQr("VLR-2026-BBBB0001");
    expect(shownQrLink()).toBe(LINK("VLR-2026-AAAA0001"));
    await userEvent.click(screen.getByRole("button", { name: /VLR-2026-BBBB0001/ }));
    await finishQr("VLR-2026-BBBB0001");
    expect(shownQrLink()).toBe(LINK("VLR-2026-BBBB0001"));
  });

  it("shows no QR code when the image cannot be made", async () => {
    installShell(() => Promise.resolve([result("aaaa0001")]));
    render(show({}));
    await screen.findByTestId("certificate");
    await waitFor(() => expect(qr.pending.length).toBe(1));
    await act(async () => qr.pending[0].reject(new Error("too long")));
    expect(shownQrLink()).toBeNull();
    expect(certificate().textContent).toContain("VLR-2026-AAAA0001");
  });

  it.each([
    ["only failed or code-less results", () => Promise.resolve([result("f", { passed: false }), result("n", { certificateCode: null })])],
    ["a failed call", () => Promise.reject("Failed to list typing_test_results: disk I/O error")],
    ["a reply that is not a list", () => Promise.resolve(null as unknown as TypingTestResult[])],
  ])("shows the empty text for %s", async (_, list) => {
    const invoke = installShell(list);
    render(show({}));
    await act(async () => undefined);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(screen.getByText(/^No certificates earned yet\./)).toBeTruthy();
  });

  it("never asks the core about the guest placeholder", async () => {
    const invoke = installShell(() => Promise.resolve([]));
    render(show({ studentId: "preview-guest" }));
    await act(async () => undefined);
    expect(invoke).not.toHaveBeenCalled();
  });

  it("follows a change of student: a late reply for the earlier one is dropped, and its list never shows", async () => {
    const replies = new Map<string, (list: TypingTestResult[]) => void>();
    const failures = new Map<string, (error: unknown) => void>();
    installShell(({ studentId }) => new Promise((resolve, reject) => {
      replies.set(studentId, resolve);
      failures.set(studentId, reject);
    }));
    const { rerender } = render(show({}));
    await act(async () => replies.get("s-1")!([result("aaaa0001")]));
    expect(certificate().textContent).toContain("Asha Verma");

    rerender(show({ studentId: "s-2", studentName: "Ravi Kumar" }));
    // Asha's certificate must not be shown, let alone printed, under Ravi's name.
    expect(screen.queryByTestId("certificate")).toBeNull();
    await act(async () => failures.get("s-2")!("Failed to list typing_test_results: busy"));
    expect(screen.getByText(/^No certificates earned yet\./)).toBeTruthy();

    rerender(show({ studentId: "s-3", studentName: "Meera Das" }));
    rerender(show({ studentId: "s-4", studentName: "Kiran Rao" }));
    await act(async () => replies.get("s-3")!([result("cccc0001")]));
    expect(screen.queryByTestId("certificate")).toBeNull();
    await act(async () => replies.get("s-4")!([result("dddd0001")]));
    expect(certificate().textContent).toContain("VLR-2026-DDDD0001");
    expect(certificate().textContent).toContain("Kiran Rao");

    // The earlier student's reply comes last: the shown list stays the later one's.
    rerender(show({ studentId: "s-5", studentName: "Nita Sen" }));
    rerender(show({ studentId: "s-6", studentName: "Om Prakash" }));
    await act(async () => replies.get("s-6")!([result("ffff0001")]));
    await act(async () => replies.get("s-5")!([result("eeee0001")]));
    expect(certificate().textContent).toContain("VLR-2026-FFFF0001");
    expect(certificate().textContent).toContain("Om Prakash");
  });

  it("prints the page from both print buttons, which stay off the paper with the selector", async () => {
    installShell(() => Promise.resolve([result("aaaa0001")]));
    // The title names a saved PDF while the print runs, then the page's own comes back.
    const titles: string[] = [];
    const print = vi.spyOn(window, "print").mockImplementation(() => void titles.push(document.title));
    document.title = "Velmoran Typing Tutor";
    render(show({}));
    await screen.findByTestId("certificate");
    const buttons = [
      screen.getByRole("button", { name: "Print / Save PDF" }),
      screen.getByRole("button", { name: "Print / Save Certificate PDF" }),
    ];
    // A second apart: clicks right behind a print are taken as ones made while its dialog held the page.
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => now);
    for (const button of buttons) {
      await userEvent.click(button);
      await waitFor(() => expect(titles.length).toBeGreaterThan(0));
      now += 1000;
    }
    await waitFor(() => expect(print).toHaveBeenCalledTimes(2));
    expect(titles).toEqual(["Progress Report Asha Verma", "Certificate VLR-2026-AAAA0001"]);
    expect(document.title).toBe("Velmoran Typing Tutor");
    for (const element of [...buttons, screen.getByRole("group", { name: "Certificates" })]) {
      expect(element.closest(".no-print")).not.toBeNull();
    }
    expect(certificate().closest(".no-print")).toBeNull();
    print.mockRestore();
  });
});
