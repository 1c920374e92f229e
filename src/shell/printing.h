#pragma once
// Printing from the page (window.print()): WebKitGTK's print operation behind GTK's print dialog,
// set up for A4; the dialog's "Print to File" saves a PDF.

#include <optional>
#include <string>

typedef struct _WebKitWebView WebKitWebView;  // NOLINT(bugprone-reserved-identifier, modernize-use-using)

namespace velmoran::shell {

struct PrintOptions {
    // Tests only: the page's window.print() prints straight to this PDF file, without the dialog.
    std::optional<std::string> pdf_file;
};

// The print options for this run. The test-only setting VELMORAN_PRINT_TO_FILE (an absolute path) is
// honoured only under automation; a person always gets the dialog.
PrintOptions print_options(bool automation);

// Handles the view's print requests for as long as the view lives.
void attach_printing(WebKitWebView* view, const PrintOptions& options);

// Answers an open print dialog with Cancel. WebKit runs that dialog in a main loop of its own, inside the
// page's print request; the window may go only once that loop has ended and WebKit has let the dialog go.
// Returns whether a print dialog is still there.
bool cancel_print_dialog();

}  // namespace velmoran::shell
