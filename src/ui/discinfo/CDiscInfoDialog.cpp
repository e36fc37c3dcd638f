/*
 * Puts the disc facts into the window's views and drives their refresh from idle time. FindItems
 * comes first, because it fills the table of views that the other methods look up by id, builds
 * the scrolling track list and starts the idling. From then on SpendTime has the director apply
 * its changes, while the setters turn the values handed to them into text and visible buttons. The
 * dialog keeps no copy of those values; only the views hold what was last shown.
 */
#include "src/ui/discinfo/CDiscInfoDialog.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/borders/CPaneBorderAppearance.h"
#include "src/framework/views/CScrollPane.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/views/CHIViewPane.h"
#include "src/ui/discinfo/CDiscInfoDLOG.h"
#include "src/ui/discinfo/CDiscInfoTrackListPane.h"
#include "src/ui/recordersettings/UDiscInfo.h"

#include <mutex>

namespace {

constexpr short kInfoStrings = 8109;
enum : short { kSpeedsItem = 20, kMediumItem = 21, kCatalogueItem = 24 };
constexpr short kDataStrings = 8111;
constexpr short kDVDStrings = 8115;
constexpr short kOnItem = 10;
constexpr short kUnitStrings = 215;
constexpr short kNotErasableItem = 13, kNoDiscItem = 2;
constexpr short kMinWidth = 431, kMaxWidth = 1200, kMinHeight = 320, kMaxHeight = 1500;
constexpr SInt32 kRight = HIViewBinder::kBindRight, kBottom = HIViewBinder::kBindBottom;
constexpr SInt32 kGrowWidth = HIViewBinder::kGrowWidth, kGrowBoth = HIViewBinder::kGrowWidth | HIViewBinder::kGrowHeight;

// The free space item: for a DVD 8 (or 12 if erased), for a CD by sector
// size 9, 10, 11 (or 13, 14, 15).
short FreeSpaceItem(long blockSize, bool isCD, bool ifErased) {
    short base = ifErased ? 12 : 8;
    if (!isCD) return base;
    return short(base + (blockSize == 2324 ? 2 : blockSize == 2352 ? 3 : 1));
}

} // namespace

CDiscInfoDialog::CDiscInfoDialog() = default;

// Idling ends first, so that SpendTime can't run on a window whose members are being destroyed.
CDiscInfoDialog::~CDiscInfoDialog() {
    StopIdling();
}

// The id is the index into fViews, and at() throws for an id outside the table, which includes
// every id before FindItems has sized it.
CHIView& CDiscInfoDialog::View(SInt32 id) {
    return fViews.at(size_t(id));
}

TCFString CDiscInfoDialog::GetViewText(SInt32 id) {
    return View(id).GetStaticText();
}

void CDiscInfoDialog::FindItems(CDiscInfoDLOG* director) {
    fDirector = director;
    // Sized by kBusy, so each id looked up below must be no greater than kBusy.
    fViews.assign(kBusy + 1, CHIView());
    for (SInt32 id : {kMedium, kCatalogue, kFreeSpace, kErase, kSpeeds, kListHost, kExtract, kClose, kBusy})
        fViews[size_t(id)] = FindHIViewByID(kSignature, id, true);
    View(kCatalogue).Hide();
    SetCancelHIButton(View(kClose));
    CHIViewPane* host = FindHIViewPaneByID(kSignature, kListHost);
    FailNIL(host);
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(host, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, false, true, false);
    scroller->FitToEnclFrame(true, true);
    fTrackList = new CDiscInfoTrackListPane;
    fTrackList->IDiscInfoTrackListPane(scroller, this);
    fTrackList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fTrackList);
    CPaneBorderAppearance::SetAppearanceBorder(scroller, CPaneBorderAppearance::kListBoxBorder);
    // A Rect is ordered top, left, bottom, right, so the minimum height and width come first, then
    // the maximums.
    Rect limits{kMinHeight, kMinWidth, kMaxHeight, kMaxWidth};
    SetSizeRect(&limits);
    View(kExtract).Hide();
    // Started last, since the first idle call already uses the views and the track list.
    StartIdling();
}

// Views bound to the bottom or right edge move with it, while the list host takes up the growth in
// both directions.
void CDiscInfoDialog::BindItems() {
    View(kFreeSpace).Bind(kBottom, kGrowWidth);
    View(kErase).Bind(kBottom | kRight, 0);
    View(kCatalogue).Bind(0, kGrowWidth);
    View(kSpeeds).Bind(kBottom, kGrowWidth);
    View(kListHost).Bind(0, kGrowBoth);
    View(kExtract).Bind(kBottom | kRight, 0);
    View(kClose).Bind(kBottom | kRight, 0);
    View(kMedium).Bind(0, kGrowWidth);
    View(kBusy).Bind(kRight, 0);
}

void CDiscInfoDialog::SetMediumAndDataType(short medium, long dataType, const TCFString& catalogueNumber) {
    TCFString text(kInfoStrings, kMediumItem);
    // The data type doubles as the string index; a value outside 1 to 12 adds no text and leaves
    // just the medium.
    if (dataType >= 1 && dataType <= 12) text += TCFString(kDataStrings, short(dataType));
    text += TCFString(kDVDStrings, kOnItem) + UDiscInfo::GetMediumTypeString(medium);
    // An empty number leaves the catalogue line as it stands; ShowNoDisc is what hides it.
    if (!catalogueNumber.IsEmpty()) {
        View(kCatalogue).SetStaticText(
            TCFString(kInfoStrings, kCatalogueItem).ReplaceSubstring(TCFString("^0"), catalogueNumber));
        View(kCatalogue).Show();
    }
    if (dataType == UDiscInfoRecords::kVideoCD || dataType == UDiscInfoRecords::kSuperVideoCD)
        View(kExtract).Show();
    else
        View(kExtract).Hide();
    View(kMedium).SetStaticText(text);
}

void CDiscInfoDialog::SetFreeSpaceValue(long freeSectors, long blockSize, bool erasable, long sectorsIfErased,
                                        bool isCD) {
    // The sector size setting matters for a CD alone; other discs are counted at 2048 bytes.
    if (!isCD) blockSize = 2048;
    auto fill = [blockSize](short item, long sectors) {
        return TCFString(kInfoStrings, item)
            .ReplaceSubstring(TCFString("^0"), SectorsToTime(sectors, false))
            .ReplaceSubstring(TCFString("^1"), BytesToSmartMBString(Int64(sectors) * Int64(blockSize), false));
    };
    // Real free space wins, then the not erasable notice, then the space an erase would give. An
    // erasable disc with neither figure above zero clears the line.
    TCFString text;
    if (freeSectors > 0)
        text = fill(FreeSpaceItem(blockSize, isCD, false), freeSectors);
    else if (!erasable)
        text = TCFString(kUnitStrings, kNotErasableItem);
    else if (sectorsIfErased > 0)
        text = fill(FreeSpaceItem(blockSize, isCD, true), sectorsIfErased);
    View(kFreeSpace).SetStaticText(text);
}

// Bit n - 1 stands for speed n, so a map of 0x8A, with bits 1, 3 and 7 set, reads "2x, 4x, 8x". A
// zero map keeps the text already shown.
void CDiscInfoDialog::SetSpeedMap(long long map, bool) {
    if (map == 0) return;
    TCFString text(kInfoStrings, kSpeedsItem);
    bool first = true;
    for (int n = 1; n <= 64; ++n) {
        // Shifted as unsigned, because bit 63, the 64x speed, makes the signed map negative.
        if (!((static_cast<unsigned long long>(map) >> (n - 1)) & 1)) continue;
        if (!first) text += TCFString(", ");
        text += TCFString::Int(long(n)) + TCFString("x");
        first = false;
    }
    View(kSpeeds).SetStaticText(text);
}

void CDiscInfoDialog::ShowEraseButton(bool enabled) {
    View(kErase).Show();
    View(kErase).SetEnabled(enabled);
}

void CDiscInfoDialog::HideEraseButton() {
    View(kErase).Hide();
}

void CDiscInfoDialog::SetDiscTitle(const TCFString& title) {
    SetTitle(title);
}

void CDiscInfoDialog::UpdateTrackList(CDiscInfoDLOG* director, long displayFormat) {
    if (fTrackList) fTrackList->UpdateData(director, displayFormat);
}

// Returns 0 when there is no track list.
long CDiscInfoDialog::GetSelectedTrack() {
    return fTrackList ? fTrackList->GetSelectedTrack() : 0;
}

void CDiscInfoDialog::ShowNoDisc() {
    View(kMedium).SetStaticText(TCFString(kUnitStrings, kNoDiscItem));
    View(kFreeSpace).SetStaticText(TCFString());
    View(kSpeeds).SetStaticText(TCFString());
    View(kCatalogue).Hide();
    // This also ends the selection check in SpendTime until SetMediumAndDataType shows the button
    // again.
    View(kExtract).Hide();
}

void CDiscInfoDialog::InfoThreadDone() {
    View(kBusy).Hide();
}

void CDiscInfoDialog::SpendTime(const EventRecord&) {
    if (!fDirector) return;
    // Applied before the button is tested, so that the test sees the visibility the new facts call
    // for.
    fDirector->ApplyChanges();
    // A Video CD's MPEG track can be extracted once it is the one selected.
    if (View(kExtract).IsVisible()) {
        const auto* track = fDirector->GetInfoForTrack(GetSelectedTrack(), false);
        View(kExtract).SetEnabled(track && track->kind == UDiscInfoRecords::kMPEGTrack);
    }
}
