import { render } from "@testing-library/react";
import { useRef } from "react";
import { describe, expect, it } from "vitest";
import { isBehindLayer, useInertOutside } from "./useInertOutside";

function Page({ layerUp, late = false }: { layerUp: boolean; late?: boolean }) {
  const layer = useRef<HTMLDivElement>(null);
  useInertOutside(layerUp ? layer : null);
  return (
    <div>
      <aside>sidebar</aside>
      <main>
        <p>screen header</p>
        <span inert>kept inert by its owner</span>
        <section>
          <div ref={layer}>
            <button type="button">inside</button>
          </div>
          <p>beside the layer</p>
          {late && <p data-testid="late">added behind the layer</p>}
        </section>
        {late && <p>added further out</p>}
      </main>
    </div>
  );
}

const inertTexts = () => [...document.querySelectorAll("[inert]")].map((el) => el.textContent);

describe("useInertOutside", () => {
  it("makes everything outside the layer inert while it is up, and gives back only what it took", () => {
    const { rerender } = render(<Page layerUp={false} />);
    expect(inertTexts()).toEqual(["kept inert by its owner"]);
    rerender(<Page layerUp />);
    expect(inertTexts()).toEqual(["sidebar", "screen header", "kept inert by its owner", "beside the layer"]);
    expect(document.querySelector("button")?.closest("[inert]")).toBeNull();
    rerender(<Page layerUp={false} />);
    expect(inertTexts()).toEqual(["kept inert by its owner"]);
  });

  it("takes in what is added behind the layer while it is up, at once for a caller who asks", () => {
    const { rerender } = render(<Page layerUp />);
    rerender(<Page layerUp late />);
    const late = document.querySelector("[data-testid=late]")!;
    expect(isBehindLayer(late)).toBe(true);
    expect(isBehindLayer(document.querySelector("button")!)).toBe(false);
    expect(inertTexts()).toContain("added further out");
    rerender(<Page layerUp={false} late />);
    expect(inertTexts()).toEqual(["kept inert by its owner"]);
    expect(isBehindLayer(late)).toBe(false);
  });
});
