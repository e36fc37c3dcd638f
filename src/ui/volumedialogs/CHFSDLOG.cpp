/*
 * Builds a modal dialog around one file-tree card and keeps its buttons and summary in step with
 * the builder. IHFSDLOG has to run before DoHFSDLOG, because it makes the card and views that the
 * other methods use. A command first has to get past an open inline edit, then goes to the card,
 * then to the alias option, and otherwise to the base class. Selection changes arrive through
 * ProviderChanged, while changes of the builder are found by comparing its write count in Dawdle.
 */
#include "src/ui/volumedialogs/CHFSDLOG.h"

#include "carbon/windows/MacWindows.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/ui/volumedialogs/CCardFrame.h"
#include "src/ui/volumedialogs/CCardTab.h"
#include "src/ui/volumedialogs/CISOBuilderCard.h"
#include "src/ui/volumedialogs/VolumeDialogCommands.h"
#include "src/ui/volumedialogs/VolumeSummary.h"

using namespace volumedialogs;

namespace {

constexpr short kCaptionSize = 9;
// The alias option a checked box gives a Mac tree.
constexpr unsigned char kResolveAliases = 1;

// Where an item's place lies in the window, and its size.
struct tPlace {
    short h, v, width, height;
};

tPlace PlaceOfItem(CDirector& dialog, long item) {
    auto* pane = FailNIL(dynamic_cast<CPane*>(dialog.FindViewByID(item)));
    tPlace place{short(pane->GetHPlace()), short(pane->GetVPlace()), 0, 0};
    pane->GetLengths(&place.width, &place.height);
    return place;
}

} // namespace

CHFSDLOG::~CHFSDLOG() {
    // fCards[0] points to this same card and must not be deleted as well.
    delete fTreeCard;
}

void CHFSDLOG::IHFSDLOG(CDirectorOwner* owner, CISOBuilder* builder) {
    fBuilder = builder;
    StSpinCursor busy;
    {
        // Lives only while IDLOGDirector builds the dialog's items.
        StStaticTextAsControls asControls;
        IDLOGDirector(kDialogID, owner, false);
    }
    if (builder->GetTargetFileSystem() == CISOBuilderCard::kUDFTargetFileSystem)
        fWindow->SetTitle(TCFString(kTitleStrings, kDVDTitleItem));
    if (auto* ok = dynamic_cast<CPane*>(FindViewByID(kOKItem))) ok->SetSizing(sizFIXEDRIGHT, sizFIXEDBOTTOM);
    // The frame must exist before the card, which is built inside it.
    MakeCardViews();
    fItemsCaption = MakeSummaryCaption(*this, kItemsCaptionItem, kCaptionSize, false);
    fSizeCaption = MakeSummaryCaption(*this, kSizeCaptionItem, kCaptionSize, false);
    fTreeCard = new CISOBuilderCard(fCardFrame, builder, this);
    fCards[0] = fTreeCard;
    // A Rect runs top, left, bottom, right, so the growth of 16 is given for the bottom edge
    // alone.
    Rect growth{0, 0, kFrameGrowth, 0};
    fCardFrame->ChangeSize(&growth, false);
    fTreeCard->Show();
    // fLastWriteCount starts at -1, so any other count makes this first call fill the summary.
    CheckBuilderChange();
}

// The card tab and frame stand where the item list put their places.
void CHFSDLOG::MakeCardViews() {
    // Both places are read before the item views are deleted; the new views then take over their
    // IDs.
    tPlace tab = PlaceOfItem(*this, kCardTabItem);
    tPlace frame = PlaceOfItem(*this, kCardFrameItem);
    delete FindViewByID(kCardTabItem);
    delete FindViewByID(kCardFrameItem);
    fCardTab = new CCardTab;
    fCardTab->ICardTab(fWindow, this, tab.width, tab.height, tab.h, tab.v);
    fCardTab->SetID(kCardTabItem);
    fCardFrame = new CCardFrame;
    fCardFrame->ICardFrame(fWindow, this, frame.width, frame.height, frame.h, frame.v);
    fCardFrame->SetID(kCardFrameItem);
}

bool CHFSDLOG::DoHFSDLOG(CWindow* window) {
    fOwnerWindow = window;
    if (window) {
        Rect owner;
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &owner);
        // An owner whose content starts at left 100, top 50 puts the dialog at 107, 54.
        fWindow->Move(short(owner.left + kOffsetH), short(owner.top + kOffsetV));
    }
    AdjustButtons();
    long ended = DoModalDialog(kOKCommand);
    // The close box counts as OK; any other ending returns false and leaves the card's Hide
    // uncalled.
    if (ended != kOKCommand && ended != kCloseBoxCommand) return false;
    // fCards has a single slot, so the tab's value must be 0 here.
    fCards[fCardTab->GetValue()]->Hide();
    return true;
}

void CHFSDLOG::AdjustButtons() {
    CButton* remove = fTreeCard->GetRemoveButton();
    fTreeCard->GetList()->CountSelectedCells() > 0 ? remove->Activate() : remove->Deactivate();
}

void CHFSDLOG::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    // The card pointer is still null while the card is being constructed, hence the check.
    if (fTreeCard && provider == fTreeCard->GetList()) {
        if (reason == CDraggableArrayPane::kMoveBegins)
            fTracking = true;
        else if (reason == CDraggableArrayPane::kMoveEnds)
            fTracking = false;
        else if (reason == CTable::kSelectionChanged && !fTracking)
            AdjustButtons();
    }
    CDLOGDirector::ProviderChanged(provider, reason, info);
}

void CHFSDLOG::DoCommand(long command) {
    // Undo skips StopInlineEdit, so an open edit is still there for it. For other commands, an
    // edit that refuses to close drops the command.
    bool editClosed = command == kUndoCommand || fTreeCard->GetList()->StopInlineEdit(false);
    if (!editClosed) return;
    if (fTreeCard->DoTreeCommand(command)) {
        if (command != kNewFolderCommand) AdjustButtons();
        return;
    }
    if (command == kAliasOptionCommand) {
        fBuilder->SetResolveAliasOption(fTreeCard->GetAliasBox()->IsChecked() ? kResolveAliases : 0);
        return;
    }
    CDLOGDirector::DoCommand(command);
}

void CHFSDLOG::Dawdle(long* maxSleep) {
    *maxSleep = kDawdleTicks;
    CheckBuilderChange();
}

void CHFSDLOG::CheckBuilderChange() {
    long count = long(fBuilder->GetWriteCount());
    if (count == fLastWriteCount) return;
    UpdateSummary();
    UpdateNewFolderButton();
    fLastWriteCount = count;
}

void CHFSDLOG::UpdateNewFolderButton() {
    fTreeCard->UpdateNewFolderButton();
}

void CHFSDLOG::UpdateSummary() {
    ShowTreeSummary(*fBuilder, fTreeInfo, fItemsCaption, fSizeCaption, true);
}
