/*
 * Runs a modal sheet that edits a slideshow in place: the table's storage is laid over the show's
 * own slide list, so slides added or removed change the show at once. ISlideshowDialog fills the
 * controls from the show. Commands that rewrite the description fields first call UpdateAssetInfo
 * to take over typed text, then change the show, then refresh the fields. Idle passes make missing
 * previews and notice when another slide has come to the key slide's place. Slides, table rows and
 * menu items count from 1.
 */
#include "src/assets/editors/CSlideshowDialog.h"

#include "carbon/processes/Sound.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/skin/TCGImageRef.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TScrollingView.h"
#include "src/ui/video/TMediaAssetStorage.h"
#include "src/ui/video/TMediaAssetTable.h"

#include <memory>

namespace {

// Item 5 holds a filler value; -1 stands for slides that wait for the user.
constexpr long kSeconds[CSlideshowDialog::kDurationItems] = {1, 3, 5, 10, 5, -1};
constexpr char kDeleteChar = 8, kUpChar = 30, kDownChar = 31;
constexpr UInt16 kShiftModifier = 0x200, kCommandModifier = 0x100;
constexpr long kBusySleep = 1, kIdleSleep = 60;
constexpr unsigned long kChooseFilesFlags = 165;

struct DialogDeleter {
    void operator()(CSlideshowDialog* dialog) const { delete dialog; }
};

} // namespace

// Outlives the dialog, so the next editor opens on the tab that was showing at the last OK.
long CSlideshowDialog::sDialogTab = 1;

// An item outside the menu gives 5 seconds, the value of item 3.
long CSlideshowDialog::SecondsOfDurationItem(long item) {
    return item >= 1 && item <= kDurationItems ? kSeconds[item - 1] : kSeconds[2];
}

// Seconds go to an item near them: 2 to item 1 (1 second), 4 to item 3 (5 seconds), 8 and also 60
// to item 4 (10 seconds). A negative number is item 6, waiting for the user. Item 5, the filler,
// is never chosen.
long CSlideshowDialog::DurationItemOfSeconds(long seconds) {
    if (seconds < 0) return 6;
    if (seconds <= 2) return 1;
    if (seconds == 3) return 2;
    if (seconds <= 7) return 3;
    return 4;
}

long CSlideshowDialog::DoSlideshowDialog(KavorMediaAssetSlideshow& show) {
    std::unique_ptr<CSlideshowDialog, DialogDeleter> dialog(new CSlideshowDialog);
    dialog->ISlideshowDialog(show);
    return dialog->DoModalDialog(kDefaultCommand);
}

void CSlideshowDialog::ISlideshowDialog(KavorMediaAssetSlideshow& show) {
    IMediaAssetInfoDialog(kNib, kWindow);
    // Must be set before the calls that end this method, which read the show through fShow.
    fShow = &show;
    SetCurrentAsset(&show);
    CWindow* window = GetWindow();
    if (CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr) window->SetSheetWindowParent(parent);
    // The Rect is no place on the screen: top and left carry the smallest height and width, bottom
    // and right the largest. The limits are set before the saved size is restored.
    Rect limits{kMinimumHeight, kMinimumWidth, kMaximumHeight, kMaximumWidth};
    window->SetSizeRect(&limits);
    // A sheet's place is its window's: only the size the user gave it is
    // kept, and saved when the sheet goes.
    window->SetWindowSizePrefsPropertyName(TCFString(kSizePreference));
    try {
        CPreferences::RestoreWindowSize(*window, TCFString(kSizePreference));
    } catch (...) {
    }
    CNibDialog* dialog = GetNibDialog();
    CHITabsView tabs(dialog->FindHIViewByID(kTabsID, 0, true));
    tabs.UncoverTabRow();
    tabs.SetValue(sDialogTab);
    dialog->BindSub(kTabsID, 0, 0, HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight);
    for (SInt32 pane : {1, 2}) dialog->BindSub('tabs', pane, 0, HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight);
    dialog->BindSub('ok  ', 0, HIViewBinder::kBindBottom | HIViewBinder::kBindRight, 0);
    dialog->BindSub(kTablePaneID, 0, 0, HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight);
    for (OSType id : {kAddID, kRemoveID})
        dialog->BindSub(id, 0, HIViewBinder::kBindBottom | HIViewBinder::kBindRight, 0);
    CHIView pane = dialog->FindHIViewByID(kTablePaneID, 0, true);
    // The table is made here inside its pane and given kTableID, by which GetTable finds it later;
    // methods that call GetTable must not run before this.
    TMediaAssetTable* table = TScrollingView::CreateScrollingView<TMediaAssetTable>(pane, THIViewID{kTableID, 0});
    table->SetIsSlideshowTable(true);
    table->SetTableStorage(new TMediaAssetStorage(table, &show.SlideList()), true);
    SlideDurationChanged();
    MenuSlideChanged();
    TableSelectionChanged();
}

TMediaAssetTable* CSlideshowDialog::GetTable() const {
    CHIView view = GetNibDialog()->FindHIViewByID(kTableID, 0, true);
    return GetTViewFromControl<TMediaAssetTable>(view, true);
}

long CSlideshowDialog::CurrentTab() const {
    return long(GetNibDialog()->FindHIViewByID(kTabsID, 0, true).GetValue());
}

// --- Showing the show

void CSlideshowDialog::SlideDurationChanged() {
    GetNibDialog()->FindHIViewByID(kDurationID, 0, true).SetValue(DurationItemOfSeconds(fShow->GetSecondsBetweenSlides()));
}

// The preview is brought up to date before it is fetched. The key slide's pointer is kept so that
// Dawdle can tell when another slide has taken its place.
void CSlideshowDialog::MenuSlideChanged() {
    fShow->UpdatePreview();
    fShownKeySlide = fShow->GetNthSlide(fShow->KeySlide());
    TCGImageRef preview = TCGImageRef::Adopt(fShow->GetPreview());
    for (OSType id : {kThumbnailID, kThumbnail2ID}) {
        CHIView view = GetNibDialog()->FindHIViewByID(id, 0, false);
        auto* picture = view.IsNull() ? nullptr : dynamic_cast<Z6Picture*>(view.GetTViewPlus(false));
        if (!picture) continue;
        if (!preview.IsNull()) picture->SetImage(preview, true, true, true);
        view.Invalidate();
    }
}

// To be called after whatever changes the selection. Removing takes one row or more, but the key
// slide is a single one: with three rows selected, Remove is active and the key slide button is
// not.
void CSlideshowDialog::TableSelectionChanged() {
    TMediaAssetTable* table = GetTable();
    const SInt32 selected = table->GetNumSelectedCells();
    GetNibDialog()->FindHIViewByID(kRemoveID, 0, true).SetActive(selected >= 1);
    GetNibDialog()->FindHIViewByID(kKeySlideID, 0, true).SetActive(selected == 1);
}

// Descriptions 2 and 3 tell the slides' number and running time.
void CSlideshowDialog::RefreshDescriptions() {
    // This overwrites the fields, so typed text must have been taken with UpdateAssetInfo before.
    // Description 2 is shown in the field kDescriptionIDs[1].
    for (long i = 2; i <= 3; ++i)
        GetNibDialog()->FindHIViewByID(kDescriptionIDs[i - 1], 0, true).SetEditText(fShow->GetAssetDescription(i));
}

// Previews of new slides are made one an idle pass, so the editor answers
// the user between them.
void CSlideshowDialog::Dawdle(long* sleep) {
    KavorMediaAssetInfoDialog::Dawdle(sleep);
    // Slides dragged or removed may have put another picture at the key
    // slide's place.
    if (fShow->GetNthSlide(fShow->KeySlide()) != fShownKeySlide) MenuSlideChanged();
    for (long n = 1; n <= fShow->GetNumberOfItems(); ++n) {
        KavorMediaAsset* slide = fShow->GetNthSlide(n);
        TCGImageRef preview = TCGImageRef::Adopt(slide->GetPreview());
        if (!preview.IsNull()) continue;
        slide->UpdatePreview();
        // A short sleep brings the next pass soon, and with it the next slide without a preview;
        // once none is left the sleep goes up to 60.
        if (sleep) *sleep = kBusySleep;
        return;
    }
    if (sleep) *sleep = kIdleSleep;
}

// --- Commands

OSStatus CSlideshowDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case kAddID:
        UpdateAssetInfo(fShow);
        DoAddFiles();
        RefreshDescriptions();
        return eventNotHandledErr;
    case kRemoveID:
        UpdateAssetInfo(fShow);
        DoRemove();
        fShow->UpdateSlideshowDescriptionsIfApplicable();
        RefreshDescriptions();
        return eventNotHandledErr;
    case kKeySlideID:
        // The button is active for one row only, yet the selection is checked again here; of
        // several rows the first would count.
        if (GetTable()->HaveSelection()) fShow->SetKeySlide(long(GetTable()->GetFirstSelectedIndex()));
        MenuSlideChanged();
        return eventNotHandledErr;
    case kDurationID:
        UpdateAssetInfo(fShow);
        fShow->SetSecondsBetweenSlides(
            SecondsOfDurationItem(long(GetNibDialog()->FindHIViewByID(kDurationID, 0, true).GetValue())));
        // The running time shown must follow the new seconds.
        fShow->UpdateSlideshowDescriptionsIfApplicable();
        RefreshDescriptions();
        return eventNotHandledErr;
    case kTabsID:
        UpdateAssetInfo(fShow);
        if (CurrentTab() == 1) RefreshDescriptions();
        return eventNotHandledErr;
    case TTableView::kSelectionChanged:
        TableSelectionChanged();
        return eventNotHandledErr;
    case kThumbnailID:
        DoThumbNailClick();
        return eventNotHandledErr;
    case kDropCommand: {
        UpdateAssetInfo(fShow);
        CDropData* drop = nullptr;
        TCarbonEvent carbon(event);
        // The event carries a pointer to the drop data, hence the size of a pointer. When it
        // cannot be had, nothing is added, but the fields are still refreshed.
        if (carbon.GetParameter(TViewPlus::kDropDataParam, TViewPlus::kDropDataParamType, sizeof drop, &drop) ==
                noErr &&
            drop)
            DoAcceptDropData(drop);
        RefreshDescriptions();
        return eventNotHandledErr;
    }
    case 'ok  ':
        sDialogTab = CurrentTab();
        UpdateAssetInfo(fShow);
        [[fallthrough]];
    default:
        return KavorMediaAssetInfoDialog::ProcessHICommand(command, callRef, event);
    }
}

void CSlideshowDialog::DoAddFiles() {
    std::vector<TFSSpec> files;
    if (!UNavigation::AskChooseAnyFiles(files, nullptr, kChooseFilesFlags, nullptr, nullptr, 0) || files.empty())
        return;
    GetTable()->DoAddTFSSpecList(files, TMediaAssetTable::kAtSelection, kMostSlides, nullptr);
    TableSelectionChanged();
}

void CSlideshowDialog::DoAcceptDropData(CDropData* drop) {
    // Only files can become slides: another kind of drop gets a beep and leaves the show
    // unchanged.
    if (!drop || drop->flavor != CDropData::kFilesFlavor) {
        SysBeep(7);
        return;
    }
    GetTable()->DoAddTFSSpecList(drop->files, drop->position, kMostSlides, nullptr);
    TableSelectionChanged();
}

// The last selected row goes first, so the rows still to go keep their
// numbers; the list's notices take the rows out of the table.
void CSlideshowDialog::DoRemove() {
    TMediaAssetTable* table = GetTable();
    while (table->HaveSelection()) {
        const STableIndex row = table->GetLastSelectedIndex();
        // Taken out of the selection before its asset goes, so no disposed row stays selected and
        // the loop comes to its end: rows 2 and 5 go as 5, then 2.
        table->DeselectCell(row, false);
        fShow->SlideList().DisposeAsset(long(row));
    }
    table->ScrollToSelection();
    TableSelectionChanged();
}

void CSlideshowDialog::DoThumbNailClick() {
    TMediaAssetTable* table = GetTable();
    const long key = fShow->KeySlide();
    // A key slide outside the table's rows, as in an empty show, has no row to select.
    if (key < 1 || key > table->GetNumRows()) return;
    table->SelectCell(STableIndex(SInt32(key)), false, false);
    table->ScrollToIndex(STableIndex(SInt32(key)));
    TableSelectionChanged();
}

// --- Keys and menus

void CSlideshowDialog::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // Delete and the arrows act on the table in the slides tab alone. In another tab they go to
    // the base class, so that deleting there does not remove slides.
    if (CurrentTab() == kSlidesTab) {
        const bool shift = event && (event->modifiers & kShiftModifier);
        TMediaAssetTable* table = GetTable();
        switch (theChar) {
        case kDeleteChar:
            DoRemove();
            return;
        case kUpChar:
        case kDownChar:
            if (shift)
                table->ExtendSelection(theChar == kUpChar ? -1 : 1);
            else
                table->NavigateSelection(theChar == kUpChar ? -1 : 1);
            TableSelectionChanged();
            return;
        default:
            break;
        }
    }
    KavorMediaAssetInfoDialog::DoKeyDown(theChar, keyCode, event);
}

void CSlideshowDialog::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    // Held keys act like repeated presses, except with Command, where the repeats are dropped. A
    // held delete removes nothing further, as DoRemove goes on until no row is selected.
    if (event && (event->modifiers & kCommandModifier)) return;
    DoKeyDown(theChar, keyCode, event);
}

void CSlideshowDialog::UpdateMenus() {
    KavorMediaAssetInfoDialog::UpdateMenus();
    if (!gBartender) return;
    TMediaAssetTable* table = GetTable();
    if (table->HaveSelection()) gBartender->EnableCmd(kClearCommand);
    if (table->GetNumRows() > 0) gBartender->EnableCmd(kSelectAllCommand);
}

void CSlideshowDialog::DoCommand(long command) {
    TMediaAssetTable* table = GetTable();
    switch (command) {
    case kClearCommand:
        DoRemove();
        return;
    case kSelectAllCommand:
        // Selects rows 1 to the last; the check keeps an empty table from being asked for rows 1
        // to 0.
        if (table->GetNumRows() > 0) table->SelectCells(1, table->GetNumRows(), false, true);
        TableSelectionChanged();
        return;
    default:
        KavorMediaAssetInfoDialog::DoCommand(command);
    }
}
