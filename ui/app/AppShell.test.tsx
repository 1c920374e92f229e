import { describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppHeader } from "./AppHeader";
import { AppShell } from "./AppShell";
import { Sidebar } from "./Sidebar";
import { GUEST_PROFILE } from "./rootModel";

describe("Sidebar", () => {
  it("without a cloud user: local profile, not linked, and a login button to settings", async () => {
    const onNavigate = vi.fn();
    const { container } = render(<Sidebar activeRoute="dashboard" onNavigate={onNavigate} studentName="asha" />);
    expect(screen.getByText("Local Profile")).toBeTruthy();
    expect(screen.getByText("Cloud Not Linked")).toBeTruthy();
    expect(container.querySelector(".rounded-full.bg-forest-700")?.textContent).toBe("A");
    await userEvent.click(screen.getByRole("button", { name: "Cloud Sync Login" }));
    expect(onNavigate).toHaveBeenCalledWith("settings");
  });

  it("with a cloud user: cloud profile, online, no login button; an empty name gives an empty badge", () => {
    const { container } = render(
      <Sidebar activeRoute="reports" onNavigate={vi.fn()} studentName="" cloudUsername="learner01" />,
    );
    expect(screen.getByText("Cloud Profile")).toBeTruthy();
    expect(screen.getByText("Cloud Online (learner01)")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Cloud Sync Login" })).toBeNull();
    expect(container.querySelector(".rounded-full.bg-forest-700")?.textContent).toBe("");
    const nav = screen.getByRole("navigation", { name: "Main navigation" });
    expect(within(nav).getByRole("button", { name: "Reports & Certificates" }).getAttribute("aria-current")).toBe("page");
  });

  it("opens the product website from the logo", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    render(<Sidebar activeRoute="dashboard" onNavigate={vi.fn()} studentName="A" />);
    const logo = screen.getByTitle("Open Velmoran Website (https://api.velmoran.example/)");
    await userEvent.click(logo);
    expect(open).toHaveBeenCalledWith("https://api.velmoran.example/", "_blank", "noopener,noreferrer");
    open.mockRestore();
  });
});

describe("AppHeader", () => {
  const base = { activeLayoutLabel: "Hindi (Inscript)", onQuickPractice: vi.fn() };

  it("shows the switcher only with profiles and a switch callback", () => {
    const { rerender } = render(<AppHeader {...base} activeRoute="dashboard" desktopActive profiles={[]} onSwitchProfile={vi.fn()} />);
    expect(screen.queryByRole("combobox")).toBeNull();
    rerender(<AppHeader {...base} activeRoute="dashboard" desktopActive profiles={[GUEST_PROFILE]} />);
    expect(screen.queryByRole("combobox")).toBeNull();
    expect(screen.getByText("Desktop")).toBeTruthy();
    expect(screen.getByText("Hindi (Inscript)")).toBeTruthy();
  });

  it("lists the switcher's profiles in one order by name, whichever is active", () => {
    const asha = { ...GUEST_PROFILE, id: "p-1", displayName: "Asha" };
    const ravi = { ...GUEST_PROFILE, id: "p-2", displayName: "Ravi" };
    const zara = { ...GUEST_PROFILE, id: "p-3", displayName: "Zara" };
    const names = () => within(screen.getByRole("combobox")).getAllByRole("option").map((o) => o.textContent);
    const { rerender } = render(
      <AppHeader {...base} activeRoute="dashboard" desktopActive profiles={[ravi, asha, zara]} activeProfileId="p-2" onSwitchProfile={vi.fn()} />,
    );
    expect(names()).toEqual(["Asha", "Ravi", "Zara"]);
    rerender(
      <AppHeader {...base} activeRoute="dashboard" desktopActive profiles={[zara, asha, ravi]} activeProfileId="p-3" onSwitchProfile={vi.fn()} />,
    );
    expect(names()).toEqual(["Asha", "Ravi", "Zara"]);
    expect((screen.getByRole("combobox") as HTMLSelectElement).value).toBe("p-3");
  });

  /** The switcher beside a typing field, Asha active and Ravi to switch to. */
  function renderBesideTypingField() {
    const asha = { ...GUEST_PROFILE, id: "p-1", displayName: "Asha" };
    const ravi = { ...GUEST_PROFILE, id: "p-2", displayName: "Ravi" };
    const onSwitchProfile = vi.fn();
    render(
      <>
        <div role="textbox" tabIndex={0} aria-label="box" />
        <AppHeader {...base} activeRoute="typing-test" desktopActive profiles={[asha, ravi]} activeProfileId="p-1" onSwitchProfile={onSwitchProfile} />
      </>,
    );
    return { box: screen.getByRole("textbox"), switcher: screen.getByRole("combobox"), onSwitchProfile };
  }

  it.each([
    ["picked with the mouse while typing: the typing field gets the keys back", true, "box"],
    ["picked from the keyboard: the drop-down keeps the focus", false, "switcher"],
  ])("switching the student, %s", async (_, withMouse, focusedAfter) => {
    const { box, switcher, onSwitchProfile } = renderBesideTypingField();
    box.focus();
    if (withMouse) fireEvent.mouseDown(switcher);
    else fireEvent.keyDown(switcher, { key: "ArrowDown" });
    switcher.focus();
    fireEvent.change(switcher, { target: { value: "p-2" } });
    await act(() => new Promise((done) => requestAnimationFrame(() => done(undefined))));
    expect(onSwitchProfile).toHaveBeenCalledWith("p-2");
    expect(document.activeElement).toBe(focusedAfter === "box" ? box : switcher);
  });

  it.each([
    ["opened with the mouse while typing: the key goes back to the typing field", true, "box", false],
    ["reached from the keyboard: the key is the drop-down's own", false, "switcher", true],
  ])("a letter after the list closed without a change, %s", (_, withMouse, focusedAfter, keptByList) => {
    const { box, switcher, onSwitchProfile } = renderBesideTypingField();
    box.focus();
    if (withMouse) fireEvent.mouseDown(switcher);
    switcher.focus();
    // Not prevented, the letter would choose Ravi by its first letter.
    expect(fireEvent.keyDown(switcher, { key: "r" })).toBe(keptByList);
    expect(document.activeElement).toBe(focusedAfter === "box" ? box : switcher);
    expect(onSwitchProfile).not.toHaveBeenCalled();
  });

  it("has no Quick Practice on the practice screen", () => {
    render(<AppHeader {...base} activeRoute="practice" desktopActive={false} />);
    expect(screen.getByText("Web Preview")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Quick Practice" })).toBeNull();
  });
  it("clock: ticks every second, turns the date at midnight, keeps the time when the header renders again, stops when gone", () => {
    const time = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit", second: "2-digit" });
    const date = new Intl.DateTimeFormat(undefined, { weekday: "short", day: "2-digit", month: "short" });
    const start = new Date(2026, 2, 1, 23, 59, 58);
    const at = (seconds: number) => new Date(start.getTime() + seconds * 1000);
    vi.useFakeTimers({ now: start });
    try {
      const { rerender, unmount } = render(<AppHeader {...base} activeRoute="dashboard" desktopActive />);
      const shown = () => [screen.getByTestId("clock-time").textContent, screen.getByTestId("clock-date").textContent];
      expect(shown()).toEqual([time.format(at(0)), date.format(at(0))]);
      act(() => vi.advanceTimersByTime(1000));
      expect(shown()).toEqual([time.format(at(1)), date.format(at(1))]);
      act(() => vi.advanceTimersByTime(1000));
      expect(shown()).toEqual([time.format(at(2)), date.format(at(2))]);
      expect(date.format(at(2))).not.toBe(date.format(at(0)));
      // A render from above (another layout, say) must not bring back the time the clock started with.
      rerender(<AppHeader {...base} activeLayoutLabel="English (QWERTY)" activeRoute="lessons" desktopActive />);
      expect(shown()).toEqual([time.format(at(2)), date.format(at(2))]);
      unmount();
      expect(vi.getTimerCount()).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("AppShell", () => {
  it("opens each screen at the top of the shared scrolling area", () => {
    const shell = (activeRoute: "dashboard" | "settings") => (
      <AppShell activeRoute={activeRoute} onNavigate={() => undefined} studentName="Asha" activeLayoutLabel="English (QWERTY)" desktopActive={false}>
        <p>{activeRoute}</p>
      </AppShell>
    );
    const { rerender } = render(shell("dashboard"));
    const main = screen.getByRole("main");
    main.scrollTop = 350;
    rerender(shell("dashboard"));
    expect(main.scrollTop).toBe(350);
    rerender(shell("settings"));
    expect(main.scrollTop).toBe(0);
  });

  it.each([false, true])(
    "gives a screen opened from the last screen's button the focus that went with it (update notice %s)",
    (withNotice) => {
      const notice = withNotice ? <button type="button">Download Update</button> : undefined;
      const shell = (activeRoute: "dashboard" | "typing-test") => (
        <AppShell activeRoute={activeRoute} onNavigate={() => undefined} studentName="Asha" activeLayoutLabel="English (QWERTY)" desktopActive={false} notice={notice}>
          {activeRoute === "dashboard" ? <button type="button">Start Typing Test</button> : <button type="button">English</button>}
        </AppShell>
      );
      const { rerender } = render(shell("dashboard"));
      screen.getByRole("button", { name: "Start Typing Test" }).focus();
      rerender(shell("typing-test"));
      expect(document.activeElement).toBe(screen.getByRole("button", { name: "English" }));
    },
  );
});
