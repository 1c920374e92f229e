// The passage picker's cards. A custom passage's card also offers deletion, after a second click so
// that a slip of the mouse loses nothing.
import { Trash } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Badge, Button, pastelCardStyle } from "../app/kit";
import { isRepeatClick } from "../app/repeatClick";
import type { Passage } from "../app/types";
import { canStartPassage } from "./typingTest";

export interface PassageCardsProps {
  passages: readonly Passage[];
  /** The passages are still being read: none listed yet is not the same as none at all. */
  reading?: boolean;
  selectedId: string | null;
  isCustom: (passage: Passage) => boolean;
  onSelect: (passage: Passage) => void;
  onDelete: (passage: Passage) => void;
}

export function PassageCards({ passages, reading = false, selectedId, isCustom, onSelect, onDelete }: PassageCardsProps) {
  const [confirmingId, setConfirmingId] = useState<string | null>(null);
  // The buttons of the delete question replace each other and a deleted card goes away with its focus:
  // after each render the focus moves to where the student's next step is.
  const gridRef = useRef<HTMLDivElement>(null);
  const focusAfterRender = useRef<((grid: HTMLElement) => HTMLElement | null) | null>(null);
  useEffect(() => {
    const pick = focusAfterRender.current;
    focusAfterRender.current = null;
    if (pick && gridRef.current) pick(gridRef.current)?.focus();
  });
  const inCard = (id: string, action: string) => (grid: HTMLElement) =>
    [...grid.querySelectorAll("[data-passage-id]")]
      .find((card) => card.getAttribute("data-passage-id") === id)
      ?.querySelector<HTMLElement>(`[data-action="${action}"]`) ?? null;

  if (passages.length === 0) {
    return reading ? null : <p className="text-sm text-gray-500 py-2">No passages of this kind for the chosen layout.</p>;
  }

  return (
    <div
      ref={gridRef}
      className="grid grid-cols-1 lg:grid-cols-3 gap-2.5 max-h-[22rem] overflow-y-auto p-0.5"
      data-testid="passage-cards"
    >
      {passages.map((passage, index) => {
        const selected = passage.id === selectedId;
        const custom = isCustom(passage);
        const confirming = custom && confirmingId === passage.id;
        return (
          <div
            key={passage.id}
            data-passage-id={passage.id}
            className={`rounded-xl border transition-colors ${
              selected ? "border-forest-600 bg-forest-50 ring-2 ring-forest-600/25" : pastelCardStyle(index)
            }`}
          >
            <button
              type="button"
              aria-pressed={selected}
              disabled={!canStartPassage(passage)}
              onClick={() => onSelect(passage)}
              className="w-full text-left px-3 pt-2.5 pb-2 cursor-pointer rounded-xl focus-visible:outline-2 focus-visible:outline-forest-700 disabled:cursor-not-allowed disabled:opacity-50"
            >
              <span className="flex items-center justify-between gap-2">
                <Badge tone="neutral">{passage.difficulty}</Badge>
                <span className="text-[11px] text-gray-500 tabular-nums">{passage.wordCount} words</span>
              </span>
              <span
                lang={passage.language === "hi" ? "hi" : undefined}
                className={`mt-1.5 block text-sm font-medium text-gray-900 break-words ${
                  passage.language === "hi" ? "font-hindi" : ""
                }`}
              >
                {passage.title}
              </span>
            </button>
            {custom && (
              <div className="flex items-center justify-end gap-1 px-2 pb-2">
                {confirming ? (
                  <>
                    <span className="mr-auto pl-1 text-xs text-gray-700">Delete this passage?</span>
                    <Button
                      size="sm"
                      variant="outline"
                      data-action="keep"
                      onClick={() => {
                        focusAfterRender.current = inCard(passage.id, "delete");
                        setConfirmingId(null);
                      }}
                    >
                      Keep
                    </Button>
                    <Button
                      size="sm"
                      variant="primary"
                      className="bg-red-700 border-red-700 hover:bg-red-600"
                      onClick={(event) => {
                        if (isRepeatClick(event)) return;
                        // The card that takes this one's place, else the one before it.
                        focusAfterRender.current = (grid) => {
                          const cards = grid.querySelectorAll<HTMLElement>("button[aria-pressed]");
                          return cards[Math.min(index, cards.length - 1)] ?? null;
                        };
                        setConfirmingId(null);
                        onDelete(passage);
                      }}
                    >
                      Delete
                    </Button>
                  </>
                ) : (
                  <Button
                    size="sm"
                    variant="ghost"
                    aria-label={`Delete ${passage.title}`}
                    title="Delete passage"
                    icon={<Trash size={14} aria-hidden="true" />}
                    data-action="delete"
                    onClick={() => {
                      focusAfterRender.current = inCard(passage.id, "keep");
                      setConfirmingId(passage.id);
                    }}
                  />
                )}
              </div>
            )}
          </div>
        );
      })}
    </div>
  );
}
