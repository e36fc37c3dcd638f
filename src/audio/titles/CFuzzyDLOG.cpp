/*
 * Lets the user pick one disc when the title database offers several candidates. RunFuzzyDLOG
 * copies each candidate's artist and title into an array, shows the array in a table in a modal
 * dialog, and answers the chosen row counted from 1, or -1. The table's selection changes come
 * back through ProviderChanged, which keeps the OK button, the default command and the double
 * click in step.
 */
#include "src/audio/titles/CFuzzyDLOG.h"

#include "src/audio/titles/CDDBBinding.h"
#include "src/audio/titles/CTitlesTable.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// A text of the library cut to what an element's half holds.
void CopyText(const char* text, char* into) {
    if (!text) return;
    // strncpy adds no terminator when the text fills the space, so the last byte is set
    // separately.
    std::strncpy(into, text, CTitlesTable::kTextSize - 1);
    into[CTitlesTable::kTextSize - 1] = 0;
}

void ShowWindow(CDirector* director, bool show) {
    CWindow* window = director ? director->GetWindow() : nullptr;
    if (!window) return;
    if (show)
        window->Show();
    else
        window->Hide();
}
} // namespace

CFuzzyDLOG::~CFuzzyDLOG() = default;

void CFuzzyDLOG::ListCandidates(CddbObject discs, long count, CArray& candidates) {
    // The library counts its discs from 1.
    for (long i = 1; i <= count; ++i) {
        CddbObject disc = nullptr;
        if (CddbDiscs_GetDisc(discs, int32_t(i), &disc) != 0 || !disc) continue;
        // An element has two halves of kTextSize bytes, artist first and title second. The zero
        // fill leaves a half empty when its text cannot be had.
        std::vector<char> element(CTitlesTable::kElementSize, 0);
        const char* text = nullptr;
        if (CddbDisc_GetArtist(disc, &text) == 0) CopyText(text, element.data());
        text = nullptr;
        if (CddbDisc_GetTitle(disc, &text) == 0) CopyText(text, element.data() + CTitlesTable::kTextSize);
        candidates.Add(element.data());
        CddbReleaseObject(disc);
    }
}

long CFuzzyDLOG::RunFuzzyDLOG(CProgressDLOG* progress, CddbObject discs) {
    int32_t count = 0;
    if (CddbDiscs_GetCount(discs, &count) != 0) return -1;
    CArray candidates(CTitlesTable::kElementSize, 4);
    ListCandidates(discs, count, candidates);
    // A single candidate needs no question, so disc 1 is answered without opening the dialog.
    if (candidates.GetNumItems() == 1) return 1;
    // The progress window makes way for the dialog and is shown again only after a choice.
    ShowWindow(progress, false);
    std::unique_ptr<CFuzzyDLOG> dialog(new CFuzzyDLOG);
    dialog->IFuzzyDLOG(gApplication);
    long choice = -1;
    if (!dialog->DoFuzzyDLOG(candidates, &choice)) return -1;
    ShowWindow(dialog.get(), false);
    ShowWindow(progress, true);
    return choice;
}

void CFuzzyDLOG::IFuzzyDLOG(CDirectorOwner* owner) {
    {
        // The inner block limits this object's life to the loading of the dialog.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    auto* frame = FailNILRes(dynamic_cast<CPane*>(FindViewByID(kListItem)));
    fOKButton = dynamic_cast<CButton*>(FindViewByID(kOKItem));
    fTable = new CTitlesTable;
    fTable->ITitlesTable(frame, frame, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    fTable->FitToEnclosure(true, true);
    fTable->SetTableHeader(dynamic_cast<CPane*>(FindViewByID(kHeaderItem)));
    CPaneBorderAppearance::SetAppearanceBorder(frame, CPaneBorderAppearance::kListBoxBorder);
    fTable->SetSelectionFlags(kTblSingleCell);
    fTable->SetCanBeGopher(true);
    // Without this dependency the table's selection changes would not reach ProviderChanged.
    // AdjustOK then sets the starting state, before a row has been chosen.
    DependUpon(fTable);
    AdjustOK();
}

bool CFuzzyDLOG::DoFuzzyDLOG(CArray& candidates, long* choice) {
    fTable->SetArray(&candidates, false);
    if (DoModalDialog(kOKCommand) != kOKCommand) return false;
    *choice = fTable->GetFirstSelection() + 1;
    return true;
}

// OK and a double click choose only once a row is selected; until then
// Return cancels.
void CFuzzyDLOG::AdjustOK() {
    bool selected = fTable && fTable->GetFirstSelection() >= 0;
    // The button is touched only when its state differs, while the default and double-click
    // commands below are set on every call.
    if (fOKButton && fOKButton->GetEnabled() != selected) {
        fOKButton->SetEnabled(selected);
        fOKButton->SetWantsClicks(selected);
        if (selected)
            fOKButton->Activate();
        else
            fOKButton->Deactivate();
    }
    if (CDialog* dialog = GetDialog()) dialog->SetDefaultCmd(selected ? kOKCommand : kCancelCommand);
    if (fTable) fTable->SetDblClickCmd(selected ? long(kOKCommand) : 0L);
}

void CFuzzyDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (fTable && provider == fTable && reason == CTable::kSelectionChanged) {
        AdjustOK();
        return;
    }
    // Notices other than the table's selection changes go on to the base class.
    CDirector::ProviderChanged(provider, reason, info);
}
