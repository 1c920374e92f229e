// The print dialog holds the page until it closes; clicks made meanwhile wait and arrive right after it,
// each asking for another dialog. Requests that close behind a print are taken as those.
const QUEUED_CLICKS_MS = 500;
let printing = false;
let lastPrintEnded = -Infinity;

/**
 * Prints the page. The title names the file when the student saves the printout as a PDF (the host takes
 * the page's title as the file's name), so that one printout does not replace the last. The print waits
 * for the next task: the host learns of a new title by a message of its own, which must come first.
 */
export function printDocument(title: string): void {
  if (printing || performance.now() - lastPrintEnded < QUEUED_CLICKS_MS) return;
  printing = true;
  const before = document.title;
  document.title = title;
  setTimeout(() => {
    try {
      window.print();
    } catch {
      // A web view without a print dialog: nothing to do.
    } finally {
      document.title = before;
      printing = false;
      lastPrintEnded = performance.now();
    }
  }, 0);
}
