import { afterEach, expect, it } from "vitest";
import { guardHeldEnter } from "./heldEnter";

let unguard = () => {};
afterEach(() => {
  unguard();
  document.body.innerHTML = "";
});

function press(target: Element, key: string, repeat: boolean) {
  const event = new KeyboardEvent("keydown", { key, repeat, bubbles: true, cancelable: true });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

it.each([
  ["a button", "button", true],
  ["an icon inside a button", "button svg", true],
  ["a link", "a", true],
  ["a form's field", "form input", true],
  ["the typing box", "[role=textbox]", false],
  ["a field outside a form (a game's)", "p > input", false],
  ["a text area", "textarea", false],
])("takes a held Enter's repeats from %s", (_name, selector, refused) => {
  unguard = guardHeldEnter(window);
  document.body.innerHTML =
    '<button><svg></svg></button><a href="#x">x</a><form><input></form><div role="textbox" tabindex="0"></div>' +
    "<p><input></p><textarea></textarea>";
  const target = document.querySelector(selector) as Element;
  expect([press(target, "Enter", false), press(target, "Enter", true), press(target, " ", true)]).toEqual([
    false,
    refused,
    false,
  ]);
});
