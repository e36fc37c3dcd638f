/*
 * Builds the audio CD pane and keeps its title row laid out around texts of changing width.
 * IZ5AudioPane makes the captions and the scrolled track list; UpdateTitleBar then sets the
 * summary against the right edge and gives the disc's name the room between it and the kind
 * caption. A resize, a new disc kind and a renamed disc all end in UpdateTitleBar. The name is a
 * control in the window, not a caption, so it is made only once the pane has a window. The disc is
 * asked of the document each time and may be absent.
 */
#include "src/app/controllers/CZ5AudioPane.h"

#include "carbon/drawing/Palettes.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/CDisc.h"
#include "src/disc/CDiscReference.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/CInlineText.h"
#include "src/hiview/inline/InlineEditing.h"
#include "src/hiview/inline/SInlineParams.h"
#include "src/ui/progress/CCaption.h"

#include <algorithm>

namespace {
constexpr unsigned short kTitleFont = 2, kListFont = 1;
constexpr short kAudioStrings = 247, kPauseCaptionItem = 10, kTitleCaptionItem = 11, kTimeCaptionItem = 12;
constexpr short kDiscDescriptions = 222, kTracksItem = 2, kOneTrackItem = 3;
constexpr short kProgressStrings = 204, kTimeJoinItem = 26;
constexpr short kCaptionHeight = 16, kCaptionTop = 30;
constexpr short kPauseCaptionLeft = 35, kTitleCaptionLeft = 111, kCaptionWidth = 100;
constexpr short kTimeCaptionWidth = 60, kTimeCaptionFromRight = 76;
constexpr short kBandColour = 6, kLineColour = 8;
// The scroll bar stands just outside the pane's right edge.
constexpr short kThemeScrollBarWidth = 15;
constexpr long kEnhancedSubtype = 8, kMixedModeSubtype = 9;

short WidthOf(const CPane* pane) {
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    return width;
}

// Measures a blank because only the height is wanted. The kind caption and the name view both use
// it, so they stand equally high.
short TitleFontHeight() {
    short height = 0;
    CFDraw::StringWidth(TCFString(" "), CFDrawContext(ThemeFontID(kTitleFont)), nullptr, &height);
    return height;
}
} // namespace

CZ5AudioPane::~CZ5AudioPane() {
    // An edit still open goes with the view it edits.
    if (IsInlineEditing()) TearDownInlineEdit();
    // The name view goes with the reference its creation gave us (and its
    // in-place editing with it), unless its window already took it along.
    if (!fDiscNameView.IsNull() && !fDiscNameView.GetSuperview().IsNull()) DisposeControl(fDiscNameView.Get());
    fDiscNameView = CHIView();
}

void CZ5AudioPane::IZ5AudioPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                                short height, short left, short top, SizingOption hSizing, SizingOption vSizing) {
    // Comes first because it stores the document, through which MakeTrackList finds the disc.
    IZ5ContentPane(document, enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    // Starts out as the plain audio CD, since KindName gives every subtype but 8 and 9 that name.
    // UpdateAudioCDCaption puts in the real kind.
    fKindCaption = AddOneCaption(this, this, 0, TitleFontHeight(), kTitleLeft, kTitleTop, sizFIXEDLEFT,
                                 sizFIXEDTOP, KindName(6), kTitleFont);
    fKindCaption->AdjustWidth(0);
    fKindCaption->SetClickCmd(kFormatsDrawerCommand);
    // Empty and at the title's place for now; UpdateTitleBar gives it its text and moves it to the
    // right.
    fSummaryCaption = AddOneCaption(this, this, kSummaryWidth, kSummaryHeight, kTitleLeft, kTitleTop,
                                    sizFIXEDLEFT, sizFIXEDTOP, TCFString(), kListFont);
    fPauseCaption = AddOneCaption(this, this, kCaptionWidth, kCaptionHeight, kPauseCaptionLeft, kCaptionTop,
                                  sizFIXEDLEFT, sizFIXEDTOP, TCFString(kAudioStrings, kPauseCaptionItem), kListFont);
    // Has to be there before MakeTrackList, which hands this caption's menu to the track list.
    fPauseCaption->AddPopupMenu(kPauseMenu);
    fPauseCaption->AdjustWidth(kCaptionWidth);
    AddOneCaption(this, this, kCaptionWidth, kCaptionHeight, kTitleCaptionLeft, kCaptionTop, sizFIXEDLEFT,
                  sizFIXEDTOP, TCFString(kAudioStrings, kTitleCaptionItem), kListFont);
    // In a pane 500 wide the caption runs from 424 to 484, 16 short of the right edge, and the
    // fixed-right sizing keeps that distance when the pane grows.
    CCaption* time = AddOneCaption(this, this, kTimeCaptionWidth, kCaptionHeight,
                                   short(width - kTimeCaptionFromRight), kCaptionTop, sizFIXEDRIGHT, sizFIXEDTOP,
                                   TCFString(kAudioStrings, kTimeCaptionItem), kListFont);
    time->SetClickCmd(kTimeCaptionCommand);
    MakeTrackList(width, height);
}

void CZ5AudioPane::MakeTrackList(short width, short height) {
    auto* scroller = new CScrollPane;
    // Takes all the height below the column captions: a pane 300 high leaves 254 for the list.
    scroller->IScrollPane(this, this, short(width + CScrollPane::kBarInset - kThemeScrollBarWidth),
                          short(height - kListTop), 0, kListTop, sizELASTIC, sizELASTIC, false, true,
                          false);
    fTrackList = new CXAudioTrackList;
    fTrackList->IXAudioTrackList(scroller, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, true);
    // The list was made without a size and gets it here from the scroller.
    fTrackList->FitToEnclosure(true, true);
    scroller->InstallPanorama(fTrackList);
    fTrackList->SetCanBeGopher(true);
    fTrackList->SetPausePopup(fPauseCaption->GetPopupMenu());
    fTrackList->SetDblClickCmd(kDoubleClickCommand);
    fTrackList->SetCanInlineEdit(true);
    // The one place in this class that gives the list its tracks; without a disc it is left
    // without an array.
    if (CDisc* disc = GetDisc()) fTrackList->SetArray(disc->GetTrackArray(), false);
}

// Null without a document or without a disc, so each use in this class checks the result.
CDisc* CZ5AudioPane::GetDisc() const {
    return GetDoc() ? GetDoc()->GetAudioTracksDisc() : nullptr;
}

// --- The title row

TCFString CZ5AudioPane::KindName(long subtype) {
    switch (subtype) {
    case kEnhancedSubtype:
        return TCFString(kKindNames, 5);
    case kMixedModeSubtype:
        return TCFString(kKindNames, 6);
    default:
        return TCFString(kKindNames, 4);
    }
}

// Three tracks, 12 MB and 10:04 on a disc of subtype 9 give "12 MB + 3 tracks – 10:04". The number
// is joined straight to the word after it, and the time straight to its joiner, so the resource
// strings have to bring their own spaces.
TCFString CZ5AudioPane::SummaryText(long tracks, long subtype, const TCFString& data, const TCFString& time) {
    TCFString text;
    if (tracks > 0)
        text = TCFString::Int(tracks) + TCFString(kDiscDescriptions, tracks == 1 ? kOneTrackItem : kTracksItem);
    if (!data.IsEmpty()) {
        // Data without tracks stands alone, with no plus sign.
        if (text.IsEmpty())
            text = data;
        else if (subtype == kMixedModeSubtype)
            text = data + TCFString(" + ") + text;
        else
            text = text + TCFString(" + ") + data;
    }
    // The playing time belongs to the tracks, so a summary of data alone leaves it out.
    if (tracks > 0 && !time.IsEmpty()) text = text + TCFString(kProgressStrings, kTimeJoinItem) + time;
    return text;
}

TCFString CZ5AudioPane::CurrentSummary() {
    CDisc* disc = GetDisc();
    if (!disc) return TCFString();
    long tracks = disc->GetNumTracks();
    long subtype = disc->GetDiscSubtype();
    TCFString data;
    // Only these two kinds have a data part, which lies on another disc object reached through a
    // reference. Any missing link leaves the data text empty.
    if (subtype == kEnhancedSubtype || subtype == kMixedModeSubtype) {
        bool append = false;
        CDiscReference* reference = disc->GetDiscReference(append);
        if (CDisc* other = reference ? reference->GetDisc() : nullptr) {
            long sectors = other->CalcDiscSize(false, false);
            // Widened before the multiplication, so that a large disc does not overflow a 32-bit
            // long. 6000 sectors make 12,288,000 bytes.
            if (sectors > 0) data = BytesToSmartMBString(Int64(sectors) * 2048, false);
        }
    }
    TCFString time;
    if (tracks > 0) {
        // Follows the list's setting, so that the total is written in the same form as the tracks'
        // times.
        bool detailed = fTrackList && fTrackList->GetShowDetailedTime();
        time = SectorsToDiscLocation(disc->CalcDiscSize(true, true), detailed);
    }
    return SummaryText(tracks, subtype, data, time);
}

void CZ5AudioPane::UpdateTitleBar(bool setName) {
    // A resize may come before IZ5AudioPane has made the captions; there is nothing to lay out
    // then.
    if (!fKindCaption || !fSummaryCaption) return;
    // Tried again at each update until the pane has a window and the control could be made.
    if (fDiscNameView.IsNull()) MakeDiscNameView();
    if (setName && !fDiscNameView.IsNull()) {
        CDisc* disc = GetDisc();
        TCFString name = disc ? disc->GetDiscName() : TCFString();
        fDiscNameView.SetStaticText(name.IsEmpty() ? TCFString(" ") : name);
    }
    fSummaryCaption->SetDescriptor(CurrentSummary());
    fSummaryCaption->AdjustWidth(0);
    // The summary is measured only after its new text has set its width. With a pane 500 wide and
    // a summary of 150 it starts at 318; a kind caption of 80 then lets the name run from 120 to
    // 318.
    short summaryLeft = short(WidthOf(this) - kSummaryRightGap - WidthOf(fSummaryCaption));
    fSummaryCaption->Place(summaryLeft, kTitleTop, true);
    PlaceDiscName(short(KindWidth() + kNameGap), summaryLeft);
}

void CZ5AudioPane::UpdateAudioCDCaption() {
    // An open edit ends before the kind caption's new width moves the name view under it.
    if (IsInlineEditing()) KillInlineEdit();
    CDisc* disc = GetDisc();
    fKindCaption->SetDescriptor(KindName(disc ? disc->GetDiscSubtype() : 6));
    fKindCaption->AdjustWidth(0);
    // Only the layout changes here, so the name's text is left as it is.
    UpdateTitleBar(false);
}

short CZ5AudioPane::KindWidth() const {
    return WidthOf(fKindCaption);
}

// A static text over the title row, in the window's view tree; a click on
// it edits the disc's name in place.
void CZ5AudioPane::MakeDiscNameView() {
    CWindow* window = GetWindow();
    if (!window) return;
    SInt32 left = KindWidth() + kNameGap;
    // A first frame only, as UpdateTitleBar places the view again in the same call. The maximum
    // keeps the right edge from falling left of the left one in a narrow pane.
    LongRect frame{kTitleTop, left, kTitleTop + TitleFontHeight(),
                   std::max<SInt32>(WidthOf(this) - KindWidth() - kNameGap, left)};
    Rect bounds;
    // The control lives in the window, so the pane's coordinates have to be converted.
    FrameToWindR(&frame, &bounds);
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask;
    style.font = ThemeToControlFontID(ThemeFontID(kTitleFont));
    ControlRef control = nullptr;
    // The view stays null after a failure, and the next UpdateTitleBar tries once more.
    if (CreateStaticTextControl(window->GetMacWindow(), &bounds, CFSTR(" "), &style, &control) != noErr) return;
    fDiscNameView = CHIView(control);
    fDiscNameView.Truncate(truncEnd);
    SInlineParams params;
    // Names the pane as the editor's client, which is how a typed name reaches
    // CommitInlineEditData.
    params.client = this;
    CInlineText attach(fDiscNameView, params, false);
}

void CZ5AudioPane::PlaceDiscName(short left, short right) {
    if (fDiscNameView.IsNull()) return;
    // When the summary leaves no room the frame shrinks to zero width: left 120 and right 100 give
    // 120 to 120.
    LongRect frame{kTitleTop, left, kTitleTop + TitleFontHeight(), std::max(left, right)};
    Rect bounds;
    FrameToWindR(&frame, &bounds);
    fDiscNameView.SetFrame(CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left,
                                      bounds.bottom - bounds.top));
}

// Stores the name and then shows it as read back from the disc, so the row agrees with what the
// disc holds. Without a disc the typed text is dropped and the view goes blank.
long CZ5AudioPane::CommitInlineEditData(TCFString& text, const SInlineRefCon*, bool) {
    if (CDisc* disc = GetDisc()) disc->SetDiscName(text);
    UpdateTitleBar(true);
    return noErr;
}

void CZ5AudioPane::ResizeFrame(const Rect* delta) {
    // The base has to resize first, since the layout measures the pane's new width.
    CZ5ContentPane::ResizeFrame(delta);
    UpdateTitleBar(false);
}

// The band behind the column captions, with a line under it.
void CZ5AudioPane::Draw(Rect* area) {
    CZ5ContentPane::Draw(area);
    short width = WidthOf(this);
    // A rectangle's bottom row is not painted, so the band fills rows 29 to 44, the line takes row
    // 45 and the list begins at 46.
    Rect band{kBandTop, 0, kBandBottom, width};
    PmForeColor(kBandColour);
    PaintRect(&band);
    PmForeColor(kLineColour);
    MoveTo(0, kBandBottom);
    LineTo(width, kBandBottom);
    // The pen colour outlasts this call, so it is set back to black for whatever draws next.
    RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
}
