/*
 * Shows a data disc as a title, a summary and a scrolled list of the files its builder holds. The
 * builder is reached from the document through the disc's data track; when a link is missing the
 * pane has no list and only the title row works. Texts come in through UpdateTitleBar, which fits
 * the captions and centres the summary anew each time. The pane remembers the builder's naming, so
 * that Show can bring the list up to date after a change.
 */
#include "src/app/controllers/CZ5DataPane.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/CDisc.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CScrollPane.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/ui/progress/CCaption.h"

#include <algorithm>

namespace {
// The summary's forms in the document's texts: one item, several.
constexpr short kDocumentStrings = 8101, kOneItemSummary = 6, kItemsSummary = 7;
constexpr unsigned short kTitleFont = 2, kSummaryFont = 1;
// The scroll bar stands just outside the pane's right edge: the pane is
// widened by the bar's inset less the theme's bar width.
constexpr short kThemeScrollBarWidth = 15;

short WidthOf(const CPane* pane) {
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    return width;
}
} // namespace

void CZ5DataPane::IZ5DataPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                              short height, short left, short top, SizingOption hSizing, SizingOption vSizing,
                              bool withMenu) {
    IZ5ContentPane(document, enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    // Stays empty until UpdateTitleBar is given a subtype.
    fTitleCaption = AddOneCaption(this, this, 0, kTitleRowHeight, kTitleLeft, kTitleRowTop, sizFIXEDLEFT,
                                  sizFIXEDTOP, TCFString(), kTitleFont);
    fTitleCaption->SetClickCmd(kFormatsDrawerCommand);
    if (withMenu) fTitleCaption->AddPopupMenu(kSubtypeMenu);
    if (gBartender) gBartender->SetMenuMarkChar(kSubtypeMenu, kSubtypeMenuMark);
    // The left edge is a placeholder; CentreSummary finds the real one.
    fSummaryCaption = AddOneCaption(this, this, kSummaryWidth, kTitleRowHeight, 0, kTitleRowTop, sizFIXEDLEFT,
                                    sizFIXEDTOP, TCFString(), kSummaryFont);
    if (CISOBuilder* builder = GetBuilder()) {
        MakeFileList(builder);
        // The list has just been made with this naming, so Show compares later values against it.
        fNaming = builder->GetNaming();
    }
}

void CZ5DataPane::MakeFileList(CISOBuilder* builder) {
    short width = 0, height = 0;
    GetLengths(&width, &height);
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(this, this, short(width + CScrollPane::kBarInset - kThemeScrollBarWidth),
                          short(height - kListTop), 0, kListTop, sizELASTIC, sizELASTIC, false, true,
                          false);
    fFileList = new CISOBuilderPane;
    fFileList->IISOBuilderPane(scroller, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, nullptr, builder);
    // The list was made without a size and takes the scroller's.
    fFileList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fFileList);
    fFileList->SetCanBeGopher(true);
    fFileList->SetCanInlineEdit(true);
}

void CZ5DataPane::Show() {
    if (fFileList) {
        fFileList->BecomeGopher(true);
        CISOBuilder* builder = fFileList->GetBuilder();
        // The naming may have changed since the list last followed it. It is adjusted before the
        // pane appears, and only when it really differs.
        if (builder->GetNaming() != fNaming) {
            fNaming = builder->GetNaming();
            fFileList->AdjustNaming();
        }
    }
    CZ5ContentPane::Show();
}

void CZ5DataPane::ResizeFrame(const Rect* delta) {
    CZ5ContentPane::ResizeFrame(delta);
    // Keeps both texts and only centres the summary in the new width, which is why the base
    // resizes first.
    UpdateTitleBar(nullptr, -1);
}

CISOBuilder* CZ5DataPane::GetBuilder() const {
    CDisc* disc = GetDoc() ? GetDoc()->GetDisc() : nullptr;
    if (!disc) return nullptr;
    // A disc without its data track gets it here, with an empty tree.
    auto* content = dynamic_cast<CDataFilesNFolders*>(disc->GetDataTrackData());
    // Null also when the track's data is of another type, as the cast then fails; the set-up then
    // makes no list.
    return content ? content->GetBuilder() : nullptr;
}

// The two arguments work apart from each other: a negative subtype leaves the title alone and a
// null info leaves the summary alone. The summary is centred in any case, since either width may
// have changed.
void CZ5DataPane::UpdateTitleBar(const tDataTreeSummary* info, long subtype) {
    if (!fTitleCaption || !fSummaryCaption) return;
    if (subtype >= 0) {
        TCFString name = GetDiscSubtypeOptionName(subtype);
        // An empty name keeps the title that is already there.
        if (!name.IsEmpty()) fTitleCaption->SetDescriptor(name);
        fTitleCaption->AdjustWidth(0);
        // Fitted first and cut back only when too wide, so a short title keeps its natural width.
        if (WidthOf(fTitleCaption) > kMaxTitleWidth) fTitleCaption->AdjustWidth(kMaxTitleWidth);
    }
    if (info) {
        fSummaryCaption->SetDescriptor(SummaryText(*info));
        fSummaryCaption->AdjustWidth(0);
    }
    CentreSummary();
}

// The names do not lie in subtype order in the resource, so each subtype is matched by hand; any
// other value gets the generic name.
TCFString CZ5DataPane::GetDiscSubtypeOptionName(long subtype) {
    switch (subtype) {
    case 0:
        return TCFString(kSubtypeNames, 7);
    case 1:
        return TCFString(kSubtypeNames, 8);
    case 2:
        return TCFString(kSubtypeNames, 10);
    case 7:
        return TCFString(kSubtypeNames, 9);
    default:
        return TCFString(kGenericNames, 1);
    }
}

TCFString CZ5DataPane::SummaryText(const tDataTreeSummary& info) {
    if (info.entries <= 0) return TCFString();
    // Files and folders count alike: one file alone takes the singular form, three files and two
    // folders the plural one with 5.
    long items = info.files + info.folders;
    TCFString form(kDocumentStrings, items == 1 ? kOneItemSummary : kItemsSummary);
    // The size is plugged in first and the count second, so the resource texts have to number
    // their parameters that way. 5000 sectors make 10,240,000 bytes.
    return form.PlugParams(BytesToSmartMBString(Int64(info.sectors) * Int64(2048), true),
                           TCFString::Int(items));
}

// Centred in the room right of the title, which keeps a gap of its own.
void CZ5DataPane::CentreSummary() {
    short title = WidthOf(fTitleCaption);
    short summary = WidthOf(fSummaryCaption);
    short pane = WidthOf(this);
    // With a gap of 20, a pane of 500, a title of 100 and a summary of 80, the free room is 300.
    // Half of it plus the title and the gap gives 270, which leaves 150 on either side of the
    // summary.
    auto left = short(title + (pane - title - kSummaryGap - summary) / 2 + kSummaryGap);
    fSummaryCaption->Place(left, kTitleRowTop, true);
}
