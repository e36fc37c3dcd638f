/*
 * Runs GTK's page-setup and print dialogs for the print sessions, which reach them through the
 * presenter table that Install registers. Both dialogs start from an A4 portrait page, and Run
 * turns the program's event loop until a response arrives. For printing, SettingsFor turns the
 * session's choices into GTK settings and TakeChoices reads the user's answer back into the same
 * choices. The two must agree on page numbers: the choices count from 1, GTK's ranges from 0.
 */
#include "carbon/gtk/GtkPrintDialogs.h"

#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/gtk/UriList.h"
#include "carbon/printing/PrintObjects.h"
#include "carbon/windows/MacWindows.h"

#include "base/MacErrors.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <algorithm>
#include <cstdio>

namespace {

// Lives on Run's stack while OnResponse fills it through a pointer, so the handler must not
// outlast Run.
struct Answer {
    bool done = false;
    gint response = GTK_RESPONSE_CANCEL;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->done = true;
    answer->response = response;
    // Without this, Run might notice the answer only when its current wait of 30 ticks runs out.
    carbon_internal::EndEventLoopWait();
}

// Shows the dialog and turns the program's loop until the user answers;
// the program's own events wait in the queue, as behind any modal dialog.
gint Run(GtkWidget* dialog) {
    Answer answer;
    gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &answer);
    gtk_widget_show(dialog);
    while (!answer.done) {
        EventRecord event{};
        // The empty event mask asks for no event; the call is there to keep the loop turning.
        WaitNextEvent(0, &event, 30, nullptr);
    }
    g_signal_handler_disconnect(dialog, handler);
    return answer.response;
}

// Null when the front window has no top-level, and the dialog then opens without a parent.
GtkWindow* Parent() { return GtkPresenter::TopLevelOf(FrontNonFloatingWindow()); }

// The one paper the print sessions know.
GtkPageSetup* A4() {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
    gtk_paper_size_free(a4);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    return setup;
}

// Reports only OK or cancel: a paper or orientation picked in the dialog is not read back.
OSStatus PageSetup() {
    GtkWidget* dialog = gtk_page_setup_unix_dialog_new(nullptr, Parent());
    GtkPageSetup* setup = A4();
    gtk_page_setup_unix_dialog_set_page_setup(GTK_PAGE_SETUP_UNIX_DIALOG(dialog), setup);
    g_object_unref(setup);
    gint response = Run(dialog);
    gtk_widget_destroy(dialog);
    return response == GTK_RESPONSE_OK ? noErr : userCanceledErr;
}

// The file printer's name as GTK shows it in this language.
const char* FilePrinterName() { return g_dgettext("gtk30", "Print to File"); }

GtkPrintSettings* SettingsFor(const PrintChoices& choices) {
    GtkPrintSettings* settings = gtk_print_settings_new();
    // The dialog preselects a printer by name, so this has to be the translated name GTK itself
    // uses.
    gtk_print_settings_set_printer(settings, FilePrinterName());
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    if (!choices.path.empty()) {
        // A path that is not absolute gives no URI; the output file is then left for the dialog to
        // propose.
        if (gchar* uri = g_filename_to_uri(choices.path.c_str(), nullptr, nullptr)) {
            gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
            g_free(uri);
        }
    }
    gtk_print_settings_set_n_copies(settings, gint(std::max<UInt32>(choices.copies, 1)));
    if (choices.firstPage > 1 || choices.lastPage != kPMPrintAllPages) {
        // Pages 2 to 5 become the range 1 to 4. An open end becomes G_MAXINT - 1, so that adding 1
        // to return to page numbers cannot overflow.
        GtkPageRange range{gint(choices.firstPage) - 1, choices.lastPage == kPMPrintAllPages ? G_MAXINT - 1
                                                                                            : gint(choices.lastPage) - 1};
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        gtk_print_settings_set_page_ranges(settings, &range, 1);
    }
    return settings;
}

// The pages, copies and file the user chose; false when the chosen printer
// is not the file printer or its file is not a local one.
bool TakeChoices(GtkPrinter* printer, GtkPrintSettings* settings, PrintChoices& choices) {
    if (!printer || !gtk_printer_is_virtual(printer)) {
        std::fprintf(stderr, "kavor: printing goes to PDF files only; choose \"%s\" to print\n", FilePrinterName());
        return false;
    }
    std::string path;
    if (const gchar* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI))
        path = UriList::FilePath(uri);
    // The choices are written only from here on, so a refused answer leaves them as the session
    // passed them.
    if (path.empty()) return false;
    choices.path = path;
    choices.copies = UInt32(std::max(gtk_print_settings_get_n_copies(settings), 1));
    choices.firstPage = 1;
    choices.lastPage = kPMPrintAllPages;
    if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        gint count = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
        if (count > 0) {
            // The choices hold a single span, so several ranges merge into the one that covers
            // them: pages 2-3 and 7 arrive as 1..2 and 6..6 and become first page 2, last page 7.
            gint first = ranges[0].start, last = ranges[0].end;
            for (gint i = 1; i < count; ++i) {
                first = std::min(first, ranges[i].start);
                last = std::max(last, ranges[i].end);
            }
            choices.firstPage = UInt32(first + 1);
            choices.lastPage = UInt32(last + 1);
        }
        g_free(ranges);
    }
    return true;
}

OSStatus Print(PrintChoices& choices) {
    GtkWidget* widget = gtk_print_unix_dialog_new(nullptr, Parent());
    auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
    GtkPrintSettings* settings = SettingsFor(choices);
    gtk_print_unix_dialog_set_settings(dialog, settings);
    g_object_unref(settings);
    GtkPageSetup* setup = A4();
    gtk_print_unix_dialog_set_page_setup(dialog, setup);
    g_object_unref(setup);
    gtk_print_unix_dialog_set_manual_capabilities(
        dialog, GtkPrintCapabilities(GTK_PRINT_CAPABILITY_GENERATE_PDF | GTK_PRINT_CAPABILITY_COPIES));
    bool accepted = false;
    if (Run(widget) == GTK_RESPONSE_OK) {
        // Read before the dialog is destroyed, since the selected printer belongs to it; the
        // settings are a reference of our own to release.
        GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(dialog);
        accepted = TakeChoices(gtk_print_unix_dialog_get_selected_printer(dialog), chosen, choices);
        g_object_unref(chosen);
    }
    gtk_widget_destroy(widget);
    return accepted ? noErr : userCanceledErr;
}

// Registered by address, so it has to outlive every print session.
const printing::DialogPresenter kPresenter{PageSetup, Print};

} // namespace

void GtkPrintDialogs::Install() { printing::SetDialogPresenter(&kPresenter); }
