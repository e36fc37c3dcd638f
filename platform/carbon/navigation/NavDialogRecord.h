// The record behind NavDialogRef, shared by the navigation files of this
// module only.
#pragma once

#include "carbon/dialogs/DialogRecord.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/navigation/Navigation.h"

#include <string>
#include <vector>

struct OpaqueNavDialogRef {
    OpaqueNavDialogRef() = default;
    OpaqueNavDialogRef(const OpaqueNavDialogRef&) = delete;
    OpaqueNavDialogRef& operator=(const OpaqueNavDialogRef&) = delete;
    ~OpaqueNavDialogRef();

    FileDialogKind kind = FileDialogKind::kGetFile;
    NavDialogOptionFlags flags = 0;
    std::string title;
    std::string saveFileName;
    std::string defaultLocation; // a folder's full path
    std::vector<OSType> types;   // empty: every type
    OSType fileType = 0;
    NavEventUPP eventProc = nullptr;
    NavObjectFilterUPP filterProc = nullptr;
    void* clientData = nullptr;

    // The dialog's window and items: its own, then the custom area's.
    OpaqueDialogPtr dialog;
    Rect customRect{};

    NavUserAction userAction = kNavUserActionNone;
    std::vector<std::string> chosen;
    std::string saveFolder;
    std::string saveName;
    bool replacing = false;
};

namespace carbon_internal {
// The item passes the type list and the filter, as the browser would list it.
bool NavOffers(NavDialogRef dialog, const FSRef& ref, const std::string& name);
// The items of the folder the dialog lists (FileDialogBrowser::ItemsOf).
std::vector<FileDialogItem> NavItemsOf(NavDialogRef dialog, const std::string& folder);
// A full path in UTF-8, empty when the reference names nothing.
std::string NavPathOf(const FSRef& ref);
// A presenter that shows file dialogs to a user answers them in place of
// the interaction policy: 0 with the answer, -128 when the user cancels. The
// answer is checked as the policy's is. Null puts the policy back.
using NavDialogPresenter = OSStatus (*)(NavDialogRef dialog, const FileDialogRequest& request,
                                        FileDialogAnswer& answer);
void SetNavDialogPresenter(NavDialogPresenter presenter);
// Hands an event that came while the dialog was up to the program's event
// routine (kNavCBEvent).
void NavPassEvent(NavDialogRef dialog, EventRecord& event);
} // namespace carbon_internal
