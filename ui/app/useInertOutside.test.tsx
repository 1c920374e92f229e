import { render } from "@testing-library/react";
import { useRef } from "react";
import { describe, expect, it } from "vitest";
import { useInertOutside } from "./useInertOutside";

function Page({ layerUp }: { layerUp: boolean }) {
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
        </section>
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
});
