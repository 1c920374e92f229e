// The print dialog holds the page until it closes; clicks made meanwhile wait and arrive right after it,
// each asking for another dialog. Requests that close behind a print are taken as those.
const QUEUED_CLICKS_MS = 500;
let printing = false;
let lastPrintEnded = -Infinity;

interface PrintNamer {
  postMessage(name: string): Promise<unknown>;
}

/** The desktop shell's handler that takes a printout's name; absent in a browser. */
function printNamer(): PrintNamer | undefined {
  const host = window as unknown as { webkit?: { messageHandlers?: { velmoranPrintName?: PrintNamer } } };
  return host.webkit?.messageHandlers?.velmoranPrintName;
}

/**
 * Prints the page. The title names the file when the student saves the printout as a PDF, so that one
 * printout does not replace the last. The desktop shell is told the name and answers before the print is
 * asked for: a change of the page's title alone could reach it after the print request.
 */
export function printDocument(title: string): void {
  if (printing || performance.now() - lastPrintEnded < QUEUED_CLICKS_MS) return;
  printing = true;
  const before = document.title;
  document.title = title;
  // Laying the page out for paper moved the screen's scroll (the exam's result went back to its top): the
  // place is put back once the print is over.
  const main = document.querySelector("main");
  const scrollTop = main?.scrollTop ?? 0;
  const restoreScroll = () => {
    if (main && main.scrollTop !== scrollTop) main.scrollTop = scrollTop;
  };
  window.addEventListener("afterprint", restoreScroll, { once: true });
  const print = () => {
    try {
      window.print();
    } catch {
      // A web view without a print dialog: nothing to do.
    } finally {
      document.title = before;
      restoreScroll();
      printing = false;
      lastPrintEnded = performance.now();
    }
  };
  setTimeout(() => {
    const namer = printNamer();
    if (!namer) return print();
    // A shell that cannot take the name still prints, under the page's title.
    Promise.resolve()
      .then(() => namer.postMessage(title))
      .catch(() => undefined)
      .then(print);
  }, 0);
}
