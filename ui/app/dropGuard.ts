/**
 * The window is not a drag-and-drop surface. A file or address dropped on a text field would be typed into it
 * as its path (a passage of "/home/…/passage.txt"), and a picture of the page dragged into a field typed its
 * address there and, in the web view, left its drag image stuck over the window. Text dragged from another
 * program still drops into fields.
 */
const REFUSED_TYPES = ["Files", "text/uri-list"];

function refuseDrop(event: DragEvent) {
  const types = event.dataTransfer?.types ?? [];
  if (!REFUSED_TYPES.some((type) => types.includes(type))) return;
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
}

function refuseDragOut(event: DragEvent) {
  const target = event.target;
  if (target instanceof Element && target.closest("img, a[href]")) event.preventDefault();
}

export function guardDragAndDrop(target: Window): () => void {
  const options = { capture: true };
  target.addEventListener("dragover", refuseDrop, options);
  target.addEventListener("drop", refuseDrop, options);
  target.addEventListener("dragstart", refuseDragOut, options);
  return () => {
    target.removeEventListener("dragover", refuseDrop, options);
    target.removeEventListener("drop", refuseDrop, options);
    target.removeEventListener("dragstart", refuseDragOut, options);
  };
}
