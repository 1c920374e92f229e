import { render } from "@testing-library/react";
import { expect, it } from "vitest";
import { PENDING_PREFIX_NOTE } from "../practice/arcadeTexts";
import { HI } from "./testing/hindiTexts";
import { PENDING_SHORT_I_BADGE } from "./sessionTexts";
import { SignText } from "./SignText";
import { TypingBox } from "./TypingBox";
import type { RenderSegment } from "./display";

const SHORT_I = "\u093F";
const II = "\u0940";

it.each([
  ["the short-i badge", PENDING_SHORT_I_BADGE, [SHORT_I]],
  ["the game's note", PENDING_PREFIX_NOTE, [SHORT_I]],
  ["a lesson title naming signs", `3. (${HI.ra} , ${II} , ${SHORT_I})`, [II, SHORT_I]],
  ["a text without a lone sign", HI.kssamaa, []],
])("draws each sign written after a space in an element of its own: %s", (_name, text, signs) => {
  const { container } = render(
    <p>
      <SignText text={text} />
    </p>,
  );
  const p = container.querySelector("p") as HTMLElement;
  expect(p.textContent).toBe(text);
  expect([...p.querySelectorAll("span")].map((span) => span.textContent)).toEqual(signs);
});

it("keeps the signs apart in the typing box's merged runs too (far behind the cursor, or after the run)", () => {
  const merged = `${HI.ra} ${II} ${II} ${HI.ma}`;
  const segments: RenderSegment[] = [
    { key: "pre-0", text: merged, status: "correct", isCursor: false },
    { key: 5, text: " ", status: "pending", isCursor: true },
  ];
  const noop = () => undefined;
  const { container } = render(
    <TypingBox
      boxRef={null}
      segments={segments}
      highlightMode="word_and_error"
      surface="light"
      focused
      fontSize={20}
      hindiFontFamily="Mangal"
      heightClass="h-20"
      showScrollbar={false}
      paused={false}
      onResume={noop}
      onKeyDown={noop}
      onKeyUp={noop}
      onFocus={noop}
      onBlur={noop}
    />,
  );
  const box = container.querySelector("[data-typing-box]") as HTMLElement;
  expect(box.textContent).toBe(`${merged} `);
  expect([...box.querySelectorAll("span span")].map((span) => span.textContent)).toEqual([II, II]);
});
