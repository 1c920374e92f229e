// The passage picker's cards. A custom passage's card also offers deletion, after a second click so
// that a slip of the mouse loses nothing.
import { Trash } from "lucide-react";
import { useState } from "react";
import { Badge, Button, pastelCardStyle } from "../app/kit";
import type { Passage } from "../app/types";

export interface PassageCardsProps {
  passages: readonly Passage[];
  selectedId: string | null;
  isCustom: (passage: Passage) => boolean;
  onSelect: (passage: Passage) => void;
  onDelete: (passage: Passage) => void;
}

export function PassageCards({ passages, selectedId, isCustom, onSelect, onDelete }: PassageCardsProps) {
  const [confirmingId, setConfirmingId] = useState<string | null>(null);

  if (passages.length === 0) {
    return <p className="text-sm text-gray-500 py-2">No passages of this kind for the chosen layout.</p>;
  }

  return (
    <div className="grid grid-cols-1 lg:grid-cols-3 gap-2.5 max-h-[22rem] overflow-y-auto p-0.5" data-testid="passage-cards">
      {passages.map((passage, index) => {
        const selected = passage.id === selectedId;
        const custom = isCustom(passage);
        const confirming = custom && confirmingId === passage.id;
        return (
          <div
            key={passage.id}
            className={`rounded-xl border transition-colors ${
              selected ? "border-forest-600 bg-forest-50 ring-2 ring-forest-600/25" : pastelCardStyle(index)
            }`}
          >
            <button
              type="button"
              aria-pressed={selected}
              onClick={() => onSelect(passage)}
              className="w-full text-left px-3 pt-2.5 pb-2 cursor-pointer rounded-xl focus-visible:outline-2 focus-visible:outline-forest-700"
            >
              <span className="flex items-center justify-between gap-2">
                <Badge tone="neutral">{passage.difficulty}</Badge>
                <span className="text-[11px] text-gray-500 tabular-nums">{passage.wordCount} words</span>
              </span>
              <span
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
                    <Button size="sm" variant="outline" onClick={() => setConfirmingId(null)}>
                      Keep
                    </Button>
                    <Button
                      size="sm"
                      variant="primary"
                      className="bg-red-700 border-red-700 hover:bg-red-600"
                      onClick={() => {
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
                    onClick={() => setConfirmingId(passage.id)}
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
