/*
 * Present, once installed, picks one of two runners, which take the same steps: create the
 * chooser, configure it in SetUp, point the response signal at an Answer on the stack, show it,
 * wait, read the result and destroy it. WaitFor turns the program's event loop until OnResponse
 * marks the Answer as done or an interruption cancels it. The FileDialogAnswer is filled in only
 * on acceptance; otherwise the caller gets userCanceledErr.
 */
#include "carbon/gtk/GtkFileDialogs.h"

#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/gtk/GtkHeldEvents.h"
#include "carbon/gtk/GtkPresenter.h"
#include "carbon/navigation/NavDialogRecord.h"
#include "carbon/windows/MacWindows.h"

#include "base/MacErrors.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr const char* kCheckBoxChoice = "check";
// Choosing any object answers with a response of our own: GTK's accepting
// responses would step into a chosen folder instead of answering it.
constexpr gint kChooseObjectResponse = 1;
constexpr int kChooserWidth = 760, kChooserHeight = 520;

// Starts as cancelled, so a wait that ends without a response counts as Cancel. It lives on the
// runner's stack, and the signal handler must be disconnected before the runner returns.
struct Answer {
    bool done = false;
    gint response = GTK_RESPONSE_CANCEL;
};

void OnResponse(gpointer, gint response, gpointer data) {
    auto* answer = static_cast<Answer*>(data);
    answer->done = true;
    answer->response = response;
    // Ends the wait inside WaitNextEvent so that WaitFor sees the answer without sitting out its
    // timeout.
    carbon_internal::EndEventLoopWait();
}

// The program's loop turns until the user answers, or until the program
// must serve a script's event or end: the chooser then ends as cancelled.
void WaitFor(NavDialogRef dialog, Answer& answer) {
    // Holds script events for exactly as long as this function runs, on each way out.
    GtkHeldEvents held;
    while (!answer.done) {
        if (GtkHeldEvents::Interrupted()) {
            answer.response = GTK_RESPONSE_CANCEL;
            break;
        }
        EventRecord event{};
        // The timeout of 30 ticks, about half a second, bounds how long an interruption can go
        // unnoticed. Only real events are passed on; a false return just starts the next turn.
        if (WaitNextEvent(everyEvent, &event, 30, nullptr)) carbon_internal::NavPassEvent(dialog, event);
    }
}

GtkFileChooserAction ActionOf(FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::kChooseFolder:
        return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
    case FileDialogKind::kPutFile:
        return GTK_FILE_CHOOSER_ACTION_SAVE;
    default:
        // Choosing any object also lands here, which is why Chosen has to handle an OPEN chooser
        // with nothing selected.
        return GTK_FILE_CHOOSER_ACTION_OPEN;
    }
}

// Asked by Present to pick the runner and by SetUp to install the filter. Sharing the test ensures
// that only RunDialog's chooser gets the custom filter.
bool NeedsOurFilter(NavDialogRef dialog) {
    return dialog->kind == FileDialogKind::kChooseObject || dialog->filterProc || !dialog->types.empty();
}

gboolean Offers(const GtkFileFilterInfo* info, gpointer data) {
    // Without a local file name there is nothing to ask the program about, so the item stays
    // visible. A path that gives no FSRef is hidden instead.
    if (!info->filename) return TRUE;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(info->filename), &ref, nullptr) != noErr) return FALSE;
    std::string path = info->filename;
    // The name is the part after the last slash: "/home/a/b.txt" gives "b.txt". Without a slash,
    // npos + 1 wraps to 0 and the whole string is used.
    return carbon_internal::NavOffers(static_cast<NavDialogRef>(data), ref, path.substr(path.rfind('/') + 1));
}

void SetUp(GtkFileChooser* chooser, NavDialogRef dialog, const FileDialogRequest& request) {
    gtk_file_chooser_set_local_only(chooser, TRUE);
    bool saving = request.kind == FileDialogKind::kPutFile;
    // GTK does not allow multiple selection in a saving chooser, so the flag is ignored there.
    gtk_file_chooser_set_select_multiple(chooser, !saving && (request.flags & kNavAllowMultipleFiles));
    gtk_file_chooser_set_show_hidden(chooser, (request.flags & kNavAllowInvisibleFiles) != 0);
    if (!request.defaultLocation.empty()) gtk_file_chooser_set_current_folder(chooser, request.defaultLocation.c_str());
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        gtk_file_chooser_set_current_name(chooser, request.defaultName.c_str());
    }
    if (request.hasCheckBox) {
        // Null options make this a boolean choice, whose values are the strings "true" and
        // "false"; TakeAnswer compares with the same strings.
        gtk_file_chooser_add_choice(chooser, kCheckBoxChoice, request.checkBoxTitle.c_str(), nullptr, nullptr);
        gtk_file_chooser_set_choice(chooser, kCheckBoxChoice, request.checked ? "true" : "false");
    }
    if (NeedsOurFilter(dialog)) {
        GtkFileFilter* filter = gtk_file_filter_new();
        // GTK_FILE_FILTER_FILENAME makes GTK supply the file name that Offers reads. The dialog is
        // passed without a destroy notify, so it is only borrowed and must outlive the chooser.
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, Offers, dialog, nullptr);
        gtk_file_chooser_set_filter(chooser, filter);
    }
}

std::vector<std::string> Chosen(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* n = names; n; n = n->next) paths.emplace_back(static_cast<char*>(n->data));
    // The list and its strings belong to the caller; the paths were copied above, so both are
    // freed here.
    g_slist_free_full(names, g_free);
    // Choosing any object with nothing selected chooses the folder shown.
    if (paths.empty() && gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_OPEN) {
        if (gchar* folder = gtk_file_chooser_get_current_folder(chooser)) {
            paths.emplace_back(folder);
            g_free(folder);
        }
    }
    return paths;
}

void TakeAnswer(GtkFileChooser* chooser, const FileDialogRequest& request, FileDialogAnswer& answer) {
    if (request.kind == FileDialogKind::kPutFile) {
        // A null file name leaves saveFolder and saveName as they were.
        if (gchar* file = gtk_file_chooser_get_filename(chooser)) {
            std::string path = file;
            g_free(file);
            size_t slash = path.rfind('/');
            // "/home/a/n.txt" splits into "/home/a" and "n.txt". For "/n.txt" the slash is at 0
            // and the part before it would be empty, so the root is named explicitly.
            answer.saveFolder = slash == 0 ? "/" : path.substr(0, slash);
            answer.saveName = path.substr(slash + 1);
        }
    } else {
        answer.chosen = Chosen(chooser);
    }
    if (request.hasCheckBox) {
        const char* choice = gtk_file_chooser_get_choice(chooser, kCheckBoxChoice);
        // A missing choice counts as unchecked.
        answer.checked = choice && g_strcmp0(choice, "true") == 0;
    }
}

// The underscore marks the letter that serves as the button's keyboard mnemonic.
const char* ActionLabel(FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::kPutFile:
        return "_Save";
    case FileDialogKind::kGetFile:
        return "_Open";
    default:
        return "_Choose";
    }
}

// A dialog the program made without a title is named after what it does.
std::string TitleOf(const FileDialogRequest& request) {
    if (!request.title.empty()) return request.title;
    switch (request.kind) {
    case FileDialogKind::kPutFile:
        return "Save";
    case FileDialogKind::kGetFile:
        return "Open";
    case FileDialogKind::kChooseFolder:
        return "Choose a Folder";
    case FileDialogKind::kChooseFile:
        return "Choose a File";
    default:
        return "Choose";
    }
}

GtkWindow* Parent() { return GtkPresenter::TopLevelOf(FrontNonFloatingWindow()); }

// The chooser's own size would fill the screen: it opens at a size that
// shows its places and a good number of files, within the screen.
void FitToScreen(GtkWindow* window) {
    int width = kChooserWidth, height = kChooserHeight;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    // A display may have no primary monitor, so the first one is used instead. With no monitor at
    // all the preferred size stands.
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        // At most three quarters of the work area is used. An area of 1920 by 1040 allows 1440 by
        // 780, so 760 by 520 stays; one of 800 by 600 reduces it to 600 by 450.
        width = std::min(width, area.width * 3 / 4);
        height = std::min(height, area.height * 3 / 4);
    }
    gtk_window_set_default_size(window, width, height);
    // The default size counts only when a window is first shown, and RunDialog has already shown
    // it, so the size is also set directly.
    gtk_window_resize(window, width, height);
}

OSStatus RunNative(NavDialogRef dialog, const FileDialogRequest& request, FileDialogAnswer& answer) {
    GtkFileChooserNative* native = gtk_file_chooser_native_new(
        TitleOf(request).c_str(), Parent(), ActionOf(request.kind), ActionLabel(request.kind), "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    SetUp(chooser, dialog, request);
    // Not modal, so the program's other windows keep receiving input, which WaitFor hands to the
    // dialog.
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), FALSE);
    Answer result;
    g_signal_connect(native, "response", G_CALLBACK(OnResponse), &result);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
    WaitFor(dialog, result);
    bool accepted = result.response == GTK_RESPONSE_ACCEPT;
    // The chooser must be read before it is destroyed below.
    if (accepted) TakeAnswer(chooser, request, answer);
    // Disconnecting by the address of result ensures that no late response writes to this stack
    // frame.
    g_signal_handlers_disconnect_by_data(native, &result);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(native));
    // Destroying a native dialog does not release the reference its constructor returned, so that
    // is dropped separately.
    g_object_unref(native);
    return accepted ? noErr : userCanceledErr;
}

OSStatus RunDialog(NavDialogRef dialog, const FileDialogRequest& request, FileDialogAnswer& answer) {
    GtkWidget* widget = gtk_file_chooser_dialog_new(TitleOf(request).c_str(), Parent(), ActionOf(request.kind),
                                                    "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    gint choose = request.kind == FileDialogKind::kChooseObject ? kChooseObjectResponse : GTK_RESPONSE_ACCEPT;
    gtk_dialog_add_button(GTK_DIALOG(widget), ActionLabel(request.kind), choose);
    // The accepting button is the default, so Enter chooses.
    gtk_dialog_set_default_response(GTK_DIALOG(widget), choose);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    SetUp(chooser, dialog, request);
    Answer result;
    g_signal_connect(widget, "response", G_CALLBACK(OnResponse), &result);
    // Escape and the close box answer as Cancel; the dialog stays until it
    // is destroyed here, once.
    g_signal_connect(widget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    gtk_widget_show(widget);
    FitToScreen(GTK_WINDOW(widget));
    WaitFor(dialog, result);
    // Any response but the accepting button's, closing the window included, counts as cancelled.
    bool accepted = result.response == choose;
    if (accepted) TakeAnswer(chooser, request, answer);
    g_signal_handlers_disconnect_by_data(widget, &result);
    gtk_widget_destroy(widget);
    return accepted ? noErr : userCanceledErr;
}

OSStatus Present(NavDialogRef dialog, const FileDialogRequest& request, FileDialogAnswer& answer) {
    return NeedsOurFilter(dialog) ? RunDialog(dialog, request, answer) : RunNative(dialog, request, answer);
}

} // namespace

void GtkFileDialogs::Install() { carbon_internal::SetNavDialogPresenter(Present); }
