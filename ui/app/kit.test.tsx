import { describe, expect, it, vi } from "vitest";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { Badge, Button, Card, CardBody, CardHeader, StatCard, pastelCardStyle } from "./kit";

const BADGE_BASE = "inline-flex items-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium";
const BUTTON_BASE =
  "inline-flex items-center justify-center rounded-lg font-medium transition-colors duration-150 focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-forest-700 disabled:opacity-50 disabled:pointer-events-none cursor-pointer";

describe("Badge", () => {
  it.each([
    [undefined, `${BADGE_BASE} bg-surface-100 text-gray-700 border-surface-200 extra`],
    ["forest", `${BADGE_BASE} bg-forest-100 text-forest-900 border-forest-200 extra`],
    ["toString", `${BADGE_BASE} extra`],
  ])("with tone %s", (tone, classes) => {
    render(
      <Badge tone={tone as never} className="extra">
        label
      </Badge>,
    );
    expect(screen.getByText("label").className).toBe(classes);
  });
});

describe("Button", () => {
  it("defaults to a primary, medium, non-submitting button and passes other props on", async () => {
    const onClick = vi.fn();
    render(
      <Button onClick={onClick} title="Go" className="mine">
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.getAttribute("type")).toBe("button");
    expect(button.className).toBe(
      `${BUTTON_BASE} bg-forest-800 text-white hover:bg-forest-700 active:bg-forest-900 border border-forest-800 shadow-xs px-4 py-2 text-sm gap-2 mine`,
    );
    await userEvent.click(button);
    expect(onClick).toHaveBeenCalledTimes(1);
  });

  it("renders unknown variants and sizes with the base classes only, and an icon alone", () => {
    render(<Button variant={"loud" as never} size={"xl" as never} icon={<svg data-testid="icon" />} aria-label="i" />);
    const button = screen.getByRole("button", { name: "i" });
    expect(button.className).toBe(BUTTON_BASE);
    expect(button.children).toHaveLength(1);
    expect(button.firstElementChild?.className).toBe("shrink-0");
    expect(screen.getByTestId("icon")).toBeTruthy();
  });

  it("is submitting only when asked, and takes no clicks when disabled", async () => {
    const onClick = vi.fn();
    render(
      <>
        <Button type="submit">Send</Button>
        <Button disabled onClick={onClick}>
          Off
        </Button>
      </>,
    );
    expect(screen.getByRole("button", { name: "Send" }).getAttribute("type")).toBe("submit");
    await userEvent.click(screen.getByRole("button", { name: "Off" }));
    expect(onClick).not.toHaveBeenCalled();
  });
});

describe("Card", () => {
  it("composes header and body, leaving out an absent subtitle and action", () => {
    const { container } = render(
      <Card className="c">
        <CardHeader title="Title" />
        <CardBody className="grid">body</CardBody>
      </Card>,
    );
    const card = container.firstElementChild!;
    expect(card.className).toBe("rounded-xl bg-white border border-surface-200 shadow-xs c");
    const header = card.firstElementChild!;
    expect(header.children).toHaveLength(1);
    expect(screen.getByRole("heading", { level: 3, name: "Title" }).className).toBe("text-sm font-semibold text-gray-900");
    expect(header.querySelector("p")).toBeNull();
    expect(screen.getByText("body").className).toBe("p-5 grid");
  });

  it("shows a subtitle and an action when given", () => {
    render(<CardHeader title="T" subtitle="Sub" action={<button>Act</button>} />);
    expect(screen.getByText("Sub").className).toBe("text-xs text-gray-500 mt-0.5");
    expect(screen.getByRole("button", { name: "Act" }).parentElement?.className).toBe("shrink-0");
  });
});

describe("StatCard", () => {
  it("shows label, value and caption with the tone's classes", () => {
    const { container } = render(<StatCard label="Speed" value={42} caption="cap" icon={<svg />} tone="sky" />);
    expect(container.firstElementChild?.className).toContain("bg-gradient-to-br from-sky-50 via-blue-50/50 to-white border-sky-200");
    expect(screen.getByText("42").className).toBe("mt-1 text-2xl font-bold text-gray-900 tabular-nums");
    expect(screen.getByText("cap")).toBeTruthy();
    expect(container.querySelector("svg")?.parentElement?.className).toBe(
      "w-10 h-10 rounded-xl flex items-center justify-center shrink-0 bg-sky-600 text-white shadow-xs",
    );
  });

  it("without a caption shows label and value only; an unknown tone adds no classes", () => {
    const { container } = render(<StatCard label="L" value="V" icon={<svg />} tone={"neon" as never} />);
    expect(container.querySelectorAll("p")).toHaveLength(2);
    expect(container.firstElementChild?.className).toBe(
      "rounded-xl border p-3.5 sm:p-4 shadow-xs flex items-start justify-between gap-3 transition-shadow hover:shadow-sm",
    );
  });
});

describe("pastelCardStyle", () => {
  it("cycles sky, orange, emerald, indigo", () => {
    expect([0, 4, 8].map(pastelCardStyle).every((s) => s.includes("from-sky-50/90"))).toBe(true);
    expect(pastelCardStyle(5)).toBe("bg-gradient-to-br from-orange-50/90 to-white border-orange-200/80 hover:border-orange-300");
    expect(pastelCardStyle(3)).toContain("from-indigo-50/80");
  });
});

describe("caller classes", () => {
  // Both classes would otherwise sit in the stylesheet and its rule order would pick the winner.
  it.each([
    [
      "a card's background and border colour",
      <Card className="border-forest-200 bg-forest-50">x</Card>,
      "rounded-xl border shadow-xs border-forest-200 bg-forest-50",
    ],
    [
      "a gradient card keeps the white under its gradient",
      <Card className="border-sky-200/80 border-l-4 border-l-sky-600 bg-gradient-to-r from-sky-50/50">x</Card>,
      "rounded-xl bg-white border shadow-xs border-sky-200/80 border-l-4 border-l-sky-600 bg-gradient-to-r from-sky-50/50",
    ],
    [
      "a button's colours over its variant's",
      <Button variant="outline" size="sm" className="bg-amber-400 text-forest-950 border-amber-300">
        x
      </Button>,
      `${BUTTON_BASE} hover:bg-surface-100 border px-3 py-1.5 text-xs gap-1.5 bg-amber-400 text-forest-950 border-amber-300`,
    ],
    ["a badge's tone", <Badge tone="amber" className="bg-white">x</Badge>, `${BADGE_BASE} text-amber-800 border-amber-200 bg-white`],
    ["a body's spacing", <CardBody className="p-3 typing-card-body">x</CardBody>, "p-3 typing-card-body"],
  ])("win over the kit's: %s", (_, element, classes) => {
    const { container } = render(element);
    expect((container.querySelector("button") ?? container.firstElementChild)!.className).toBe(classes);
  });
});
