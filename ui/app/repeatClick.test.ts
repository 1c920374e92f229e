import { fireEvent } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { ignoreRepeatClicks } from "./repeatClick";

afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

it("swallows the rest of a double click after the press, until a single click or a second has passed", () => {
  vi.useFakeTimers();
  const clicks: number[] = [];
  const button = document.body.appendChild(document.createElement("button"));
  button.addEventListener("click", (event) => clicks.push(event.detail));
  ignoreRepeatClicks();
  fireEvent.click(button, { detail: 2 });
  fireEvent.click(button, { detail: 3 });
  expect(clicks).toEqual([]);
  // A new click (and a keyboard's, detail 0) ends it: a deliberate double click after it counts as usual.
  fireEvent.click(button, { detail: 1 });
  fireEvent.click(button, { detail: 2 });
  expect(clicks).toEqual([1, 2]);
  ignoreRepeatClicks();
  vi.advanceTimersByTime(1000);
  fireEvent.click(button, { detail: 2 });
  expect(clicks).toEqual([1, 2, 2]);
});
