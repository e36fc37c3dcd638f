/*
 * Builds and draws the pane that describes the current disc: a title with a separator, up to three
 * lines of information and the size at the bottom. NewDiscPane picks the class and the fallback
 * message by disc type, then IDiscPane places the pane, sets up drops and adds the button. The
 * disc is fetched from the document at each drawing, so the pane keeps no copy of it. Drawing also
 * records where the title ends, and DoClick later uses that to decide whether a click toggles the
 * drawer. Dropped data goes straight to the document.
 */
#include "src/app/discpanes/CDiscPane.h"

#include "carbon/drawing/Palettes.h"
#include "src/app/discpanes/CGenericCDROMDiscPane.h"
#include "src/app/discpanes/CHybridDiscPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/disc/CDisc.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/views/CFDraw.h"

#include <memory>

namespace {

// Type 0 is treated as this type, both when looking up the message and when making the pane.
constexpr short kFilesAndFoldersType = 13;
constexpr long kSectorBytes = 2048;
// What the drop area takes: track lists, the program's own audio tracks
// (its private flavour 'T' 'G' 'H' 0xAA), and files.
constexpr OSType kAcceptedFlavors[] = {'TRKL', 'TGH2', 'hfs ', OSType('TGH') << 8 | 0xAA};
// The drop hilite leaves out the title bar and reaches a little beyond the
// pane on the other sides.
constexpr Rect kDropInsets = {29, -8, -8, -8};
constexpr short kSeparatorColor = 9;
constexpr short kSeparatorInset = 15;
constexpr short kSeparatorV = 27;
constexpr short kSizeBottomOffset = 10;
constexpr short kSizeGap = 6;
constexpr short kInfoWidthMargin = 28;
// Where the data-tracks button sits.
constexpr short kDataTracksH = 23;
constexpr short kDataTracksV = 100;

// Ties a disc type to the message its pane shows. An index of 0 means that a type has no pane, so
// no entry may use it.
struct PaneKind {
    short discType;
    short messageIndex;
};

// Disc types with a pane, and what each pane shows without a description.
constexpr PaneKind kPaneKinds[] = {
    {1, 15}, {2, 16}, {3, 8}, {4, 17}, {5, 8}, {6, 8}, {7, 18}, {10, 20},
    {11, 8}, {13, 16}, {14, 16}, {15, 8}, {16, 8}, {18, 8}, {19, 22},
};

constexpr short kHybridType = 3;
constexpr short kGenericCDROMType = 4;

// Picks the class only; the new pane is still uninitialised and belongs to the caller. A type with
// its own class also needs an entry in kPaneKinds, or NewDiscPane returns before getting here.
CDiscPane* MakePaneOfType(short discType) {
    if (discType == kHybridType) return new CHybridDiscPane;
    if (discType == kGenericCDROMType) return new CGenericCDROMDiscPane;
    return new CDiscPane;
}

} // namespace

// Looks the type up in kPaneKinds. Type 0 becomes 13 and gives message 16; type 8 has no entry and
// gives 0.
short CDiscPane::MessageIndexForType(short discType) {
    if (discType == 0) discType = kFilesAndFoldersType;
    for (const PaneKind& kind : kPaneKinds)
        if (kind.discType == discType) return kind.messageIndex;
    return 0;
}

// Returns null for a type without a pane. Otherwise the pane is held by a unique_ptr until it is
// fully set up, so an exception on the way deletes it.
CDiscPane* CDiscPane::NewDiscPane(short discType, CView* enclosure, CBureaucrat* supervisor, Rect* area) {
    if (discType == 0) discType = kFilesAndFoldersType;
    short messageIndex = MessageIndexForType(discType);
    if (messageIndex == 0) return nullptr;
    std::unique_ptr<CDiscPane> pane(MakePaneOfType(discType));
    pane->IDiscPane(enclosure, supervisor, area);
    // Must follow IDiscPane, which sets the index back to the default.
    pane->SetMessageIndex(messageIndex);
    return pane.release();
}

// Shows the size as a disc time, or in megabytes for a disc above kMostSectorsAsTime that is a
// single Mode 1 track. A large disc of another layout still shows a time, and a size below one
// sector shows a dash.
TCFString CDiscPane::SizeText(CDisc* disc) {
    long sectors = disc->CalcDiscSize(true, true);
    if (sectors > kMostSectorsAsTime && disc->IsMode1SingleTrack())
        return BytesToMBString(static_cast<unsigned long>(sectors) * kSectorBytes, 1);
    if (sectors < 1) return TCFString("-");
    // The disc address of the end: the lead-in's 150 sectors come first.
    return SectorsToDiscLocation(sectors, false);
}

void CDiscPane::IDiscPane(CView* enclosure, CBureaucrat* supervisor, Rect* area) {
    // The area is in window coordinates; the place is the enclosure's.
    LongRect placed{area->top, area->left, area->bottom, area->right};
    // If the enclosure is not a pane there is nothing to convert with, and the window coordinates
    // are used as they are.
    if (auto* enclosingPane = dynamic_cast<CPane*>(enclosure)) enclosingPane->WindToFrameR(area, &placed);
    IPane(enclosure, supervisor, short(area->right - area->left), short(area->bottom - area->top),
          short(placed.left), short(placed.top), sizELASTIC, sizELASTIC);
    IPaneCatcher(this, &kDropInsets);
    AcceptFlavors(kAcceptedFlavors, short(std::size(kAcceptedFlavors)));
    SetDrawsOwnDropHilite(1);
    // Null when the supervisor is not the document; drops are then ignored and nothing is drawn.
    fDoc = dynamic_cast<CRiduDORURDoc*>(supervisor);
    fMessageIndex = kDefaultMessageIndex;
    // Until the title has been drawn once, no click at or right of the pane's left edge can count
    // as a click on it.
    fTitleRight = 0;
    SetWantsClicks(true);
    // Comes last because the buttons take this pane as their enclosure and supervisor, so it has
    // to be set up first.
    CreateButtons();
}

void CDiscPane::CreateButtons() {
    fButton = MakeButton(kDataTracksButtonID, kDataTracksH, kDataTracksV, kDataTracksCommand);
}

// The pane is both enclosure and supervisor of the button, so its click command arrives here
// first. The unique_ptr deletes the button if a setup step throws.
CButton* CDiscPane::MakeButton(short cntlID, short h, short v, long command) {
    auto button = std::make_unique<CButton>();
    button->IButton(cntlID, this, this);
    button->Place(h, v, false);
    button->SetClickCmd(command);
    button->Show();
    return button.release();
}

void CDiscPane::DropData(CDropData* data) {
    if (fDoc) fDoc->AcceptDropData(data);
}

CDisc* CDiscPane::GetShownDisc() const { return fDoc ? fDoc->GetDisc() : nullptr; }

long CDiscPane::FrameRight() const {
    LongRect frame{};
    GetFrame(&frame);
    return frame.right;
}

void CDiscPane::DrawText(const TCFString& text, ThemeFontID font, long h, long v, long width) {
    CFDrawContext context(font, GetCurrentThemeDrawState());
    context.SetJustification(-2);
    CFDraw::DrawString(text, context, h, v, width, truncEnd);
}

// Without a disc it returns before erasing, leaving the area untouched. Otherwise the area is
// cleared to white first, since the parts drawn afterwards only add to it.
void CDiscPane::Draw(Rect* area) {
    CDisc* disc = GetShownDisc();
    if (!disc) return;
    RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(area);
    DrawTitle(disc);
    TCFString first, second, third;
    disc->GetDataDescription(first, second, &third);
    DrawDiscInfo(first, second, third);
    DrawSize(disc);
}

void CDiscPane::DrawTitle(CDisc* disc) {
    TCFString title, second;
    disc->GetDescription(title, second);
    CFDrawContext context(kThemeSmallEmphasizedSystemFont, GetCurrentThemeDrawState());
    DrawText(title, kThemeSmallEmphasizedSystemFont, kTextLeft, kTitleBaseline);
    // Measured in the same font the title is drawn in, so that the clickable width in DoClick
    // matches what is seen. A title 120 wide ends at kTextLeft + 120.
    fTitleRight = CFDraw::StringWidth(title, context) + kTextLeft;
    PmForeColor(kSeparatorColor);
    MoveTo(kSeparatorInset, kSeparatorV);
    LineTo(short(FrameRight() - kSeparatorInset), kSeparatorV);
    RGBColor black = {0, 0, 0};
    // The separator's colour would otherwise stay set in the port for whatever is drawn next.
    RGBForeColor(&black);
}

void CDiscPane::DrawSize(CDisc* disc) {
    LongRect frame{};
    GetFrame(&frame);
    // Counted from the bottom, so the line follows the pane's height: a frame bottom of 300 puts
    // the baseline at 290.
    long baseline = frame.bottom - kSizeBottomOffset;
    TCFString label(kMessagesID, kSizeLabelIndex);
    DrawText(label, kThemeSmallEmphasizedSystemFont, kTextLeft, baseline);
    CFDrawContext context(kThemeSmallEmphasizedSystemFont, GetCurrentThemeDrawState());
    // The label comes from the resources and its width varies, so the value's place is measured
    // instead of fixed.
    long valueLeft = kTextLeft + CFDraw::StringWidth(label, context) + kSizeGap;
    DrawText(SizeText(disc), kThemeSmallEmphasizedSystemFont, valueLeft, baseline);
}

void CDiscPane::DrawDiscInfo(TCFString& first, TCFString& second, TCFString& third) {
    long width = FrameRight() - kInfoWidthMargin;
    // An empty first line stands for no description at all: the message of the disc type is shown
    // and the other two lines are ignored.
    if (first.IsEmpty()) {
        DrawText(TCFString(kMessagesID, fMessageIndex), kThemeSmallSystemFont, kTextLeft, kInfoBaselines[0], width);
        return;
    }
    const TCFString* lines[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) DrawText(*lines[i], kThemeSmallSystemFont, kTextLeft, kInfoBaselines[i], width);
}

void CDiscPane::Activate() {
    // The text is drawn in the current theme draw state, so the pane is redrawn when it becomes
    // active, and likewise in Deactivate.
    Refresh();
    CPane::Activate();
}

void CDiscPane::Deactivate() {
    Refresh();
    CPane::Deactivate();
}

void CDiscPane::DoClick(Point hitPt, short, long) {
    // The drawer toggles for clicks above kTitleBarBottom and left of the title's end, which
    // includes the margin before the title. Clicks elsewhere in the pane do nothing here.
    if (hitPt.v < kTitleBarBottom && hitPt.h < fTitleRight) DoCommand(kToggleDrawerCommand);
}
