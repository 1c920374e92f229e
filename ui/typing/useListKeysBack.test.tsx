import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { useListKeysBack } from "./useListKeysBack";

function Beside() {
  const keys = useListKeysBack();
  return (
    <>
      <div role="textbox" tabIndex={0} aria-label="field" />
      <select aria-label="list" onMouseDown={keys.onMouseDown} onKeyDown={keys.onKeyDown} onBlur={keys.onBlur}>
        <option>Asha</option>
        <option>Ravi</option>
      </select>
      <button type="button">elsewhere</button>
    </>
  );
}

type Step = "mouse" | "tab away and back" | { key: string; shiftKey?: boolean };

afterEach(cleanup);

describe("a drop-down beside a typing field", () => {
  it.each<[string, Step[], boolean, "field" | "list"]>([
    ["opened with the mouse, then a letter: the keys go back to the field", ["mouse", { key: "r" }], true, "field"],
    ["opened with the mouse, then a capital: Shift's own press does not end the hand-back", ["mouse", { key: "Shift", shiftKey: true }, { key: "R", shiftKey: true }], true, "field"],
    ["opened with the mouse twice, then a letter: the keys still go back to the field", ["mouse", "mouse", { key: "r" }], true, "field"],
    ["reached from the keyboard: the letter is the list's own", [{ key: "r" }], false, "list"],
    ["opened with the mouse, left, then reached from the keyboard: the letter is the list's own", ["mouse", "tab away and back", { key: "g" }], false, "list"],
  ])("%s", (_, steps, prevented, focusedAfter) => {
    render(<Beside />);
    const field = screen.getByRole("textbox");
    const list = screen.getByRole("combobox");
    field.focus();
    let keptByList = true;
    for (const step of steps) {
      if (step === "mouse") {
        fireEvent.mouseDown(list);
        list.focus();
      } else if (step === "tab away and back") {
        screen.getByRole("button").focus();
        list.focus();
      } else {
        if (document.activeElement !== list) list.focus();
        keptByList = fireEvent.keyDown(list, step);
      }
    }
    // Not prevented, the letter would choose an entry by its first letter.
    expect(keptByList).toBe(!prevented);
    expect(document.activeElement).toBe(focusedAfter === "field" ? field : list);
  });
});
