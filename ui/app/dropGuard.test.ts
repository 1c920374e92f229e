import { afterEach, describe, expect, it } from "vitest";
import { guardDragAndDrop } from "./dropGuard";

function dispatch(type: string, target: Element, types: string[] = []) {
  const event = new Event(type, { bubbles: true, cancelable: true });
  const dataTransfer = { types, dropEffect: "copy" };
  Object.defineProperty(event, "dataTransfer", { value: dataTransfer });
  target.dispatchEvent(event);
  return { prevented: event.defaultPrevented, dropEffect: dataTransfer.dropEffect };
}

describe("guardDragAndDrop", () => {
  let unguard = () => {};
  afterEach(() => {
    unguard();
    document.body.innerHTML = "";
  });

  it.each([
    ["a file from a file manager", ["text/uri-list", "text/html"], true],
    ["a file list", ["Files"], true],
    ["a link from a browser", ["text/uri-list", "text/plain"], true],
    ["plain text from another program", ["text/plain"], false],
  ])("over a text field, refuses %s", (_name, types, refused) => {
    unguard = guardDragAndDrop(window);
    document.body.innerHTML = "<textarea></textarea>";
    const field = document.querySelector("textarea") as HTMLTextAreaElement;
    for (const type of ["dragover", "drop"]) {
      expect(dispatch(type, field, types)).toEqual({ prevented: refused, dropEffect: refused ? "none" : "copy" });
    }
  });

  it("keeps pictures and links from being dragged out, and text selections free", () => {
    unguard = guardDragAndDrop(window);
    document.body.innerHTML = '<button><img src="/logo.png" alt=""></button><a href="#x"><span>link</span></a><p>text</p>';
    expect(dispatch("dragstart", document.querySelector("img") as Element).prevented).toBe(true);
    expect(dispatch("dragstart", document.querySelector("span") as Element).prevented).toBe(true);
    expect(dispatch("dragstart", document.querySelector("p") as Element).prevented).toBe(false);
    unguard();
    expect(dispatch("dragstart", document.querySelector("img") as Element).prevented).toBe(false);
  });
});
