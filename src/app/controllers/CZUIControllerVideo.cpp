/*
 * Shows a video disc's assets in a table, with the disc's kind and editable name above it, and
 * turns keys, commands and drops into changes of the asset list. BindTableToList ties the table to
 * the document's list through a storage object and replaces that when the list is another one.
 * Chosen and dropped files meet in DoAddTFSSpecList. Adding and removing end in AssetsChanged,
 * which notes the list's change count and updates the buttons and the fill indicator; an idler
 * compares that count to catch changes made elsewhere. DestroyCustomGUI clears the table and the
 * two views, so the methods check for them before use.
 */
#include "src/app/controllers/CZUIControllerVideo.h"

#include "carbon/processes/Sound.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/hub/UKavorGUI.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/dv/UVideoExtractor.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/events/TCarbonEvent.h"
#include "src/hiview/inline/CInlineText.h"
#include "src/hiview/inline/CInlineTextAttachment.h"
#include "src/hiview/inline/InlineEditing.h"
#include "src/hiview/inline/SInlineParams.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"
#include "src/hiview/views/CHIClickableStaticText.h"
#include "src/hiview/views/TScrollingView.h"
#include "src/ui/video/TMediaAssetStorage.h"
#include "src/ui/video/TMediaAssetTable.h"

#include <algorithm>

namespace {
constexpr char kEnterChar = 3, kReturnChar = 13, kBackspaceChar = 8, kUpChar = 30, kDownChar = 31;
constexpr long kIdleSleep = 30;
constexpr unsigned long kChooseFilesFlags = 165;
constexpr UInt32 kDropCommand = 'V+Dp', kSelectionChangedCommand = 'TbV0';
// The table starts below the title row.
constexpr Rect kBelowTitle{29, 0, 0, 0};
// The name starts 8 units right of the kind and ends 32 before the container's right edge.
constexpr CGFloat kNameGap = 8, kNameRightGap = 32;
constexpr ThemeFontID kTitleFont = kThemeEmphasizedSystemFont;
} // namespace

CZUIControllerVideo::CZUIControllerVideo(CRiduDORURDoc* document)
    : CZ5UIController(document, false, kStealTheseButtonsVideo, long(std::size(kStealTheseButtonsVideo))) {}

CZUIControllerVideo::~CZUIControllerVideo() {
    // Idling stops first, so that no idle call reaches a controller that is half taken down.
    StopIdling();
    ForgetNameView();
}

// The name's view goes with the area, after this controller: its edit
// attachment must not call back into a controller that is gone.
void CZUIControllerVideo::ForgetNameView() {
    if (!fNameView.IsNull())
        if (CInlineTextAttachment* attachment = CInlineTextAttachment::FindOn(fNameView)) attachment->ForgetClient();
    // Emptying the reference makes a second call do nothing: the destructor may come here after
    // DestroyCustomGUI has.
    fNameView = CHIView();
}

// --- The protocol

CBureaucrat* CZUIControllerVideo::SwapIn() {
    // The base class's gopher is passed over for this controller, whose DoKeyDown handles the keys
    // of the table. The table gets its storage before AdjustButtons asks it for a selection.
    CZ5UIController::SwapIn();
    BindTableToList();
    UpdateDiscTypeDisplay();
    AdjustButtons();
    StartIdling();
    return this;
}

void CZUIControllerVideo::SwapOut(bool destroy) {
    StopIdling();
    CZ5UIController::SwapOut(destroy);
}

void CZUIControllerVideo::CreateCustomGUI() {
    CHIView container =
        UIBCarbonRuntime::CreateContainerViewFromNib(TCFString("KavorMain"), TCFString("Video"));
    container.SetHIViewID(THIViewID{kContainerID, 0});
    CHIView enclosure = GetCustomGUIContainer();
    // Without an enclosure there is nowhere to show the area, so building stops here with an
    // exception.
    if (enclosure.IsNull()) LException::Throw('nilP');
    enclosure.AddSubview(container);
    fTable = TScrollingView::CreateScrollingView<TMediaAssetTable>(container, THIViewID{kTableID, 0});
    CHIView scroll = container.FindSubviewByID(TScrollingView::kScrollViewID.signature,
                                               TScrollingView::kScrollViewID.id, false);
    if (!scroll.IsNull()) scroll.ResizeFrame(kBelowTitle);
    fTitleView = CHIClickableStaticText(container.FindSubviewByID(kTitleID, 0, true));
    fNameView = container.FindSubviewByID(kNameID, 0, true);
    fNameView.Bind(0, HIViewBinder::kGrowWidth);
    SInlineParams params;
    // As the client of the edit, this controller gets the new name in CommitInlineEditData. The
    // attachment stays on the view after the local CInlineText is gone, which is why
    // ForgetNameView has to cut the link.
    params.client = this;
    params.refCon.client = this;
    CInlineText editable(fNameView, params, false);
    SetCustomGUIView(container);
    // A list bound to an earlier table does not count for this new one.
    fSeenList = nullptr;
    BindTableToList();
    // Both views must be set by now, as UpdateDiscTypeDisplay returns at once when either is
    // missing.
    UpdateDiscTypeDisplay();
    container.FitToEnclosure(true, true);
    container.Bind(0, HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight);
    // The area is shown last, once it is filled, fitted and bound to its enclosure.
    container.Show();
}

void CZUIControllerVideo::DestroyCustomGUI() {
    // Open edits end while their views still exist. Then fTable is cleared, so that a call during
    // the rest of the teardown finds no table.
    if (IsInlineEditing()) KillInlineEdit();
    if (fTable && fTable->IsInlineEditing()) fTable->KillInlineEdit();
    fTable = nullptr;
    fSeenList = nullptr;
    fTitleView = CHIView();
    ForgetNameView();
    // The reference is copied because it is needed after the base class has taken the area down.
    const CHIView area = GetCustomGUIView();
    CZ5UIController::DestroyCustomGUI();
    // Out of the window's tree, the area goes with its creation reference,
    // which it kept while it was in there.
    if (!area.IsNull() && area.GetSuperview().IsNull()) CFRelease(area.Get());
}

void CZUIControllerVideo::UpdateFormatsDrawer() {
    CZ5UIController::UpdateFormatsDrawer();
    ShowDrawerSettings();
    // The kind above the table comes from the preferences too, so it is updated along with the
    // drawer.
    UpdateDiscTypeDisplay();
}

namespace {

constexpr UInt32 kTVFormatItem = 'TVFt', kQualityItem = 'EQua', kAudioFormatItem = 'AC_3', kPhotosItem = 'Apho',
                 kDataItem = 'Arom', kCDMenuItem = 'CVmn', kDVDMenuItem = 'DVmn';
constexpr long kMarkFrontDocument = 4;

} // namespace

void CZUIControllerVideo::ShowDrawerSettings() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    if (!prefs) return;
    // The settings come from the preferences, not from the disc. The CD and DVD menu items show
    // the same preference, and an item that the drawer lacks is skipped.
    const std::pair<UInt32, SInt32> values[] = {
        {kTVFormatItem, prefs->GetTVFormat()},         {kQualityItem, prefs->GetEncoderQuality()},
        {kCDMenuItem, prefs->GetMakeOnDiscMenu()},     {kDVDMenuItem, prefs->GetMakeOnDiscMenu()},
        {kAudioFormatItem, prefs->GetAudioFormat()},   {kDataItem, prefs->GetAddDataContent()},
        {kPhotosItem, prefs->GetAddPhotos()}};
    for (const auto& [id, value] : values) {
        CHIView item = GetDoc()->GetFormatsDrawerItem(id, 0, false);
        if (!item.IsNull()) item.SetValue(value);
    }
}

// Stores the item's value as a preference. TV format, quality and menu settings return at once,
// while audio format, photos and data go on to UpdateGUI. False, for missing preferences, a
// missing item or an unlisted command, makes ProcessHICommand report the event as not handled.
bool CZUIControllerVideo::TakeDrawerSetting(UInt32 command) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    CHIView item = GetDoc()->GetFormatsDrawerItem(command, 0, false);
    if (!prefs || item.IsNull()) return false;
    const SInt32 value = item.GetValue();
    switch (command) {
    case kTVFormatItem:
        prefs->SetTVFormat(short(value));
        return true;
    case kQualityItem:
        prefs->SetEncoderQuality(short(value));
        return true;
    case kCDMenuItem:
    case kDVDMenuItem:
        prefs->SetMakeOnDiscMenu(value != 0);
        return true;
    case kAudioFormatItem:
        prefs->SetAudioFormat(short(value));
        break;
    case kPhotosItem:
        prefs->SetAddPhotos(value != 0);
        break;
    case kDataItem:
        prefs->SetAddDataContent(value != 0);
        // The preference is stored first, so that this update finds the new value.
        GetDoc()->UpdateDiscReference();
        break;
    default:
        return false;
    }
    UKavorGUI::UpdateGUI(kMarkFrontDocument);
    return true;
}

void CZUIControllerVideo::Suspend() {
    CZ5UIController::Suspend();
    // Assets are numbered from 1 up to and including their count. The cast gives null for an asset
    // that is no camera, which is then passed over.
    if (KavorMediaAssetList* list = GetAssetList())
        for (long n = 1; n <= list->GetNumberOfAssets(); ++n)
            if (auto* camera = dynamic_cast<KavorMediaAssetCamera*>(list->GetNthAsset(n))) camera->Suspend();
}

void CZUIControllerVideo::Resume() {
    CZ5UIController::Resume();
    if (KavorMediaAssetList* list = GetAssetList())
        for (long n = 1; n <= list->GetNumberOfAssets(); ++n)
            if (auto* camera = dynamic_cast<KavorMediaAssetCamera*>(list->GetNthAsset(n))) camera->Resume();
}

void CZUIControllerVideo::RefreshContentsPane() {
    // Binding another list resets fSeenChanges to -1; AssetsChanged then notes the list's count,
    // so the idler does not repeat the work.
    BindTableToList();
    UpdateDiscTypeDisplay();
    AssetsChanged();
}

// The drop on the table arrives as a command with the drop's data.
OSStatus CZUIControllerVideo::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef,
                                               EventRef event) {
    switch (command.commandID) {
    case kSelectionChangedCommand:
        // The buttons follow the selection, but the command is reported as not handled so that
        // others can still act on it.
        AdjustButtons();
        return eventNotHandledErr;
    case kTVFormatItem:
    case kQualityItem:
    case kAudioFormatItem:
    case kPhotosItem:
    case kDataItem:
    case kCDMenuItem:
    case kDVDMenuItem:
        if (IsInlineEditing()) KillInlineEdit();
        return TakeDrawerSetting(command.commandID) ? noErr : eventNotHandledErr;
    case kDropCommand: {
        CDropData* drop = nullptr;
        TCarbonEvent carbon(event);
        // The parameter is a pointer to the drop, hence the size of a pointer. A missing or null
        // one leaves the event unhandled.
        if (carbon.GetParameter(TViewPlus::kDropDataParam, TViewPlus::kDropDataParamType, sizeof drop,
                                &drop) != noErr ||
            !drop)
            return eventNotHandledErr;
        DoAcceptDropData(drop);
        return noErr;
    }
    default:
        return CZ5UIController::ProcessHICommand(command, callRef, event);
    }
}

// --- The chain of command

void CZUIControllerVideo::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    const UInt16 modifiers = event ? event->modifiers : 0;
    const bool shift = modifiers & shiftKey;
    switch (theChar) {
    case kEnterChar:
    case kReturnChar:
        // With no row or several selected, the key is used up without effect. The cast relies on
        // the table's storage giving KavorMediaAsset objects as cell data.
        if (fTable && fTable->GetNumSelectedCells() == 1)
            if (auto* asset =
                    static_cast<KavorMediaAsset*>(fTable->GetCellData(fTable->GetFirstSelectedIndex())))
                asset->DoEdit();
        return;
    case kBackspaceChar:
        // With Command and Option both down, the key goes on to the base class and removes nothing
        // here.
        if ((modifiers & cmdKey) && (modifiers & optionKey)) break;
        DoRemove();
        return;
    case kUpChar:
    case kDownChar:
        if (!fTable) break;
        // The step is -1 for up and 1 for down; Shift extends the selection instead of moving it.
        if (shift)
            fTable->ExtendSelection(theChar == kUpChar ? -1 : 1);
        else
            fTable->NavigateSelection(theChar == kUpChar ? -1 : 1);
        AdjustButtons();
        return;
    default:
        break;
    }
    CZ5UIController::DoKeyDown(theChar, keyCode, event);
}

void CZUIControllerVideo::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    // Repeats are dropped while Command is held. Otherwise a held arrow walks on through the rows,
    // while a held Backspace finds no selection after its first removal and does nothing more.
    if (event && (event->modifiers & cmdKey)) return;
    DoKeyDown(theChar, keyCode, event);
}

void CZUIControllerVideo::DoCommand(long command) {
    switch (command) {
    case kAddCommand:
        DoAddFiles();
        return;
    case kAddCameraCommand:
        DoAddCamera();
        return;
    case kRemoveCommand:
    case kClearCommand:
        DoRemove();
        return;
    case kExtractCommand:
        DoExtractVideo();
        return;
    case kSelectAllCommand:
        // Rows count from 1, and the check keeps an empty table from being asked for the range 1
        // to 0.
        if (fTable && fTable->GetNumRows() > 0) fTable->SelectCells(1, fTable->GetNumRows(), false, true);
        AdjustButtons();
        return;
    default:
        CZ5UIController::DoCommand(command);
    }
}

void CZUIControllerVideo::UpdateMenus() {
    CZ5UIController::UpdateMenus();
    if (!gBartender) return;
    const bool selection = fTable && fTable->HaveSelection();
    gBartender->EnableCmd(kAddCommand);
    if (KavorMediaAssetCamera::CanAddCamera()) gBartender->EnableCmd(kAddCameraCommand);
    if (selection)
        gBartender->EnableCmd(kRemoveCommand);
    else
        gBartender->DisableCmd(kClearCommand);
    if (fTable && fTable->GetNumRows() > 0) gBartender->EnableCmd(kSelectAllCommand);
    if (GetAssetsToExtract(nullptr) > 0) gBartender->EnableCmd(kExtractCommand);
    gBartender->SetCmdText(kExtractCommand, TCFString(UVideoExtractor::kStrings, UVideoExtractor::kCommandItem));
}

// --- The disc's name

long CZUIControllerVideo::CommitInlineEditData(TCFString& text, const SInlineRefCon*, bool) {
    // Without a video disc the text is dropped. The window title is adjusted after the name is
    // set, so that it can take up the new one.
    if (CVideoDisc* disc = GetVideoDisc()) {
        disc->SetDiscName(text);
        disc->SetChanged(true);
    }
    GetDoc()->AdjustWindowTitle();
    return 0;
}

void CZUIControllerVideo::SpendTime(const EventRecord& event) {
    // The edit's idle work and the keys are looked after even during a write; the watch on the
    // list waits until it is over.
    CInlineEditClient::SpendTime(event);
    TakeKeysBack();
    if (GetDoc()->IsWriting()) return;
    BindTableToList();
    KavorMediaAssetList* list = GetAssetList();
    // A missing list reads as -1, which equals the value set by binding, so having no list causes
    // no update. A list just bound has a count that differs from -1 and is taken up at once.
    const long changes = list ? list->GetChangeCount() : -1;
    if (changes != fSeenChanges) AssetsChanged();
}

// The table is no pane of the window's own: a click on it leaves the keys
// with the window (which keeps Return for a default button it does not
// have), and a sheet that closes leaves them with the application. While
// the main window is in front, the keys of the table are this
// controller's, so it takes them back from those.
void CZUIControllerVideo::TakeKeysBack() {
    if (!fTable || GetCustomGUIView().IsNull() || !GetCustomGUIView().ReallyVisible() || !gGopher) return;
    CWindow* window = GetDoc()->GetWindow();
    if (!window || !gDesktop || gDesktop->GetTopWindow() != window) return;
    CBureaucrat* main = GetDoc()->GetNibDialog();
    // Any other gopher keeps the keys, so an idle call does not pull them away from it.
    if (gGopher == main || gGopher == GetDoc() || gGopher == gApplication) BecomeGopher(true);
}

// --- The video disc

CVideoDisc* CZUIControllerVideo::GetVideoDisc() const {
    // A disc of another class gives null, and GetAssetList passes that on as a missing list.
    return dynamic_cast<CVideoDisc*>(GetDoc()->GetDiscForType(CVideoDisc::kVideoDiscType));
}

KavorMediaAssetList* CZUIControllerVideo::GetAssetList() const {
    CVideoDisc* disc = GetVideoDisc();
    return disc ? disc->GetAssets() : nullptr;
}

void CZUIControllerVideo::BindTableToList() {
    if (!fTable) return;
    KavorMediaAssetList* list = GetAssetList();
    auto* storage = dynamic_cast<TMediaAssetStorage*>(fTable->GetTableStorage());
    // The idler calls this on each pass outside a write, so a table that already shows the list
    // keeps its storage. The storage's own list is compared as well, because a new table may not
    // have one yet.
    if (list == fSeenList && storage && storage->GetList() == list) return;
    fTable->SetTableStorage(list ? new TMediaAssetStorage(fTable, list) : nullptr, true);
    fSeenList = list;
    fSeenChanges = -1;
}

void CZUIControllerVideo::AssetsChanged() {
    KavorMediaAssetList* list = GetAssetList();
    // Noting the count here keeps the idler from taking this change for a new one.
    fSeenChanges = list ? list->GetChangeCount() : -1;
    AdjustButtons();
    UpdateFillIndicator();
}

void CZUIControllerVideo::DoAddTFSSpecList(std::vector<TFSSpec>& files, long position) {
    if (files.empty()) return;
    if (!fTable) LException::Throw('nilP');
    KavorMediaAssetList* list = GetAssetList();
    // This has to be asked before adding. Files that yield the volume name Holiday name the disc
    // Holiday when the list was empty; added to a list that has assets, they leave the name alone.
    const bool wasEmpty = !list || list->GetNumberOfAssets() == 0;
    TCFString volumeName;
    long added = 0;
    try {
        added = fTable->DoAddTFSSpecList(files, position, kMostAssets, &volumeName);
    } catch (...) {
        // Files added before the failure may already be in the list, so count and display are
        // updated before the exception goes on.
        AssetsChanged();
        throw;
    }
    if (added > 0) {
        CVideoDisc* disc = GetVideoDisc();
        if (disc && wasEmpty && !volumeName.IsEmpty()) {
            disc->SetDiscName(volumeName);
            UpdateDiscTypeDisplay();
            GetDoc()->AdjustWindowTitle();
        }
        if (disc) disc->SetChanged(true);
    }
    AssetsChanged();
}

void CZUIControllerVideo::DoAcceptDropData(CDropData* drop) {
    // A drop of anything but files is refused with a beep and changes nothing.
    if (!drop || drop->flavor != CDropData::kFilesFlavor) {
        SysBeep(7);
        return;
    }
    DoAddTFSSpecList(drop->files, drop->position);
}

void CZUIControllerVideo::DoAddFiles() {
    std::vector<TFSSpec> files;
    if (!UNavigation::AskChooseAnyFiles(files, nullptr, kChooseFilesFlags, nullptr, nullptr, 0)) return;
    // The position is -1 because the chooser, unlike a drop, points at no row.
    DoAddTFSSpecList(files, -1);
}

// The last selected row goes first, so the rows still to go keep their
// numbers.
// The camera asset reaches the list through the document, as a camcorder
// that is plugged in does.
void CZUIControllerVideo::DoAddCamera() {
    KavorMediaAssetCamera::DoAddCamera();
    AssetsChanged();
}

void CZUIControllerVideo::DoRemove() {
    if (!fTable || !fTable->HaveSelection()) return;
    KavorMediaAssetList* list = GetAssetList();
    if (!list) LException::Throw('nilP');
    while (fTable->HaveSelection()) {
        const STableIndex row = fTable->GetLastSelectedIndex();
        // Deselecting the row is what lets the loop end. With rows 2 and 5 selected, 5 goes first
        // and 2 keeps its number; the other way round, the asset of row 5 would have moved to row
        // 4.
        fTable->DeselectCell(row, false);
        list->DisposeAsset(row);
    }
    fTable->ScrollToSelection();
    if (CVideoDisc* disc = GetVideoDisc()) disc->SetChanged(true);
    AssetsChanged();
}

void CZUIControllerVideo::AdjustButtons() {
    const bool selection = fTable && fTable->HaveSelection();
    CHIView remove = GetControl('6Rmv');
    if (!remove.IsNull()) remove.SetActive(selection);
    CHIView extract = GetControl('6Exp');
    if (!extract.IsNull()) extract.SetActive(selection && GetAssetsToExtract(nullptr) > 0);
}

void CZUIControllerVideo::UpdateDiscTypeDisplay() {
    if (fTitleView.IsNull() || fNameView.IsNull()) return;
    // An open edit ends first, since the name's text and frame are about to be replaced.
    if (IsInlineEditing()) KillInlineEdit();
    CKavorPrefs* prefs = CKavorPrefs::Current();
    const short format = prefs ? prefs->GetVideoFormat() : 1;
    // The format is the index of a string in kKindNames, and 1 to 3 are accepted; without
    // preferences it is 1.
    if (format < 1 || format > 3) LException::Throw(paramErr);
    const TCFString kind(kKindNames, format);
    fTitleView.SetStaticText(kind);
    Rect tight{};
    // The kind is measured in the title font and its view made just that wide, so that the name
    // can follow closely.
    const short width = GetTextControlTightBounds(kind, kTitleFont, &tight);
    HIRect title = fTitleView.Frame();
    title.size.width = width;
    fTitleView.SetFrame(title);
    const HIRect bounds = fTitleView.GetSuperview().Bounds();
    HIRect name = fNameView.Frame();
    name.origin.x = CGRectGetMaxX(title) + kNameGap;
    // If the kind ends at 100, the name starts at 108, and a container 400 wide leaves it 400 - 32
    // - 108 = 260. At a width of 120 the result would be -20, so 0 is taken.
    name.size.width = std::max<CGFloat>(0, bounds.size.width - kNameRightGap - name.origin.x);
    fNameView.SetFrame(name);
    CVideoDisc* disc = GetVideoDisc();
    // Without a video disc the name is shown empty.
    fNameView.SetStaticText(disc ? disc->GetDiscName() : TCFString());
}
