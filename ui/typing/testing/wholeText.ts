import type { MatcherFunction } from "@testing-library/react";

/** Finds the innermost element whose text is `text`, also when parts of it sit in elements of their own. */
export const wholeText =
  (text: string): MatcherFunction =>
  (_content, element) =>
    element?.textContent === text && [...element.children].every((child) => child.textContent !== text);
