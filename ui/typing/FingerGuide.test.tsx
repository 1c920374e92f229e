import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { FINGER_GUIDE_IDLE_TEXT, FingerGuide } from "./FingerGuide";
import { englishKeyHint, type FingerId, type KeyHint } from "./keyboard";

/** The fingers drawn filled, as "hand:finger:state". */
function filled(container: HTMLElement): string[] {
  return Array.from(container.querySelectorAll("svg")).flatMap((svg) =>
    Array.from(svg.querySelectorAll<SVGRectElement>("rect[data-finger]"))
      .filter((bar) => !bar.getAttribute("class")!.includes("fill-white"))
      .map((bar) => {
        const state = bar.getAttribute("class")!.includes("fill-forest-800") ? "active" : "shift";
        return `${svg.getAttribute("aria-label")}:${bar.dataset.finger as FingerId}:${state}`;
      }),
  );
}

describe("FingerGuide", () => {
  it("without a hint fills nothing and invites to the home row", () => {
    const { container } = render(<FingerGuide />);
    expect(filled(container)).toEqual([]);
    expect(screen.getByText(FINGER_GUIDE_IDLE_TEXT)).toBeTruthy();
    expect(screen.queryByText(/Active finger/)).toBeNull();
    expect(screen.getByText("Finger Guide")).toBeTruthy();
  });

  it("lights both thumbs for the space", () => {
    const { container } = render(<FingerGuide hint={englishKeyHint(" ")} />);
    expect(filled(container)).toEqual(["Left Hand:THUMB:active", "Right Hand:THUMB:active"]);
    expect(screen.getByText("Press 'Space' with Thumb")).toBeTruthy();
  });

  it("marks the Shift finger and names it", () => {
    const { container } = render(<FingerGuide hint={englishKeyHint("P")} />);
    expect(filled(container)).toEqual(["Left Hand:L_PINKY:shift", "Right Hand:R_PINKY:active"]);
    const detail = screen.getByTestId("finger-guide-detail");
    expect(detail.textContent).toBe("Active finger: Right Pinky• Shift: Left Pinky");
  });

  it("shows the Alt shortcut", () => {
    const hint: KeyHint = {
      code: "AltLeft",
      expectedChar: "+",
      needsShift: false,
      shiftCode: null,
      needsAlt: true,
      altShortcut: "Alt+43",
      finger: "THUMB",
      instruction: "Hold Alt + 43 (Numpad) for '+'",
    };
    render(<FingerGuide hint={hint} />);
    expect(screen.getByTestId("finger-guide-detail").textContent).toBe("Active finger: Thumb• Shortcut: Alt+43");
  });
});
