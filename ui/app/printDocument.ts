/**
 * Prints the page. The title names the file when the student saves the printout as a PDF (the host takes
 * the page's title as the file's name), so that one printout does not replace the last. The print waits
 * for the next task: the host learns of a new title by a message of its own, which must come first.
 */
export function printDocument(title: string): void {
  const before = document.title;
  document.title = title;
  setTimeout(() => {
    try {
      window.print();
    } catch {
      // A web view without a print dialog: nothing to do.
    } finally {
      document.title = before;
    }
  }, 0);
}
