import { describe, expect, it, vi } from "vitest";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { AppHeader } from "./AppHeader";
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

  it("has no Quick Practice on the practice screen", () => {
    render(<AppHeader {...base} activeRoute="practice" desktopActive={false} />);
    expect(screen.getByText("Web Preview")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Quick Practice" })).toBeNull();
  });
});
