// The in-memory model behind DialogRef and the windows of dialogs and sheets;
// shared by the dialog, alert and sheet calls of this module only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/WindowRecord.h"
#include "carbon/windows/WindowRefs.h"

#include <string>

struct OpaqueDialogPtr;
#include <vector>

// One item of a dialog: what a 'DITL' entry holds, plus its live state.
using DialogItemRecord = OpaqueControlRef;

struct OpaqueDialogPtr {
    OpaqueWindowPtr window;
    std::vector<DialogItemRecord> items; // item i at index i - 1
    DialogItemIndex defaultItem = 0;
    DialogItemIndex cancelItem = 0;
    // The alert as the interaction policy sees it (standard alerts).
    AlertRequest request;
    bool isStandardAlert = false;
};

namespace carbon_internal {
// The items of 'DITL' itemListID, every offset checked; false when missing or
// malformed.
bool ReadDialogItems(SInt16 itemListID, std::vector<DialogItemRecord>& items);
// The same from the bytes of a 'DITL' in a handle.
bool ReadDialogItemList(Handle itemList, std::vector<DialogItemRecord>& items);
std::string MacRomanToUTF8(const std::string& text);
// Writes the alert's one stderr line with the answer given.
void WriteAlertLine(const AlertRequest& request, DialogItemIndex answer);
// The line, and the observer told.
void ReportAlert(const AlertRequest& request, DialogItemIndex answer);
} // namespace carbon_internal
