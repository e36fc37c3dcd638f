/*
 * Lays out the disc copy pane and switches it between showing a disc, no disc and a scan in
 * progress. IZ5CopyPane makes all the parts and has to run before any other method, as they use
 * the parts unchecked. SetInfo sets the whole disc area; SetInfoNoDisc and SetInfoScanning call it
 * first and then change what differs, so nothing of an earlier state lingers. The drive row is
 * separate: SetDriveDescription fits its caption and moves the pop-up along behind it.
 */
#include "src/app/controllers/CZ5CopyPane.h"

#include "carbon/drawing/Fonts.h"
#include "src/app/discpanes/CIconSuitePane.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/UTCLIconServices.h"
#include "src/ui/progress/CCaption.h"

namespace {
constexpr unsigned short kTitleFont = 2, kListFont = 1;
constexpr short kTitleItem = 9, kSourceItem = 1, kMultisessionItem = 2, kReadyItem = 3, kNoDiscItem = 5,
                kEjectItem = 6;
constexpr short kProgressStrings = 204, kScanningItem = 1;
constexpr short kTitleLeft = 32, kTitleTop = 7, kTitleHeight = 18;
constexpr short kRowLeft = 26, kRowTop = 40, kRowHeight = 14, kSourceWidth = 90;
constexpr short kPopupGap = 8, kPopupTop = 36, kPopupWidth = 220;
constexpr short kIconTop = 61, kIconSize = 32;
constexpr short kInfoLeft = 70, kInfoTop = 63, kInfoStep = 14, kInfoWidth = 300, kSingleLineTop = 70;
constexpr short kNotesFromBottom = 38, kSmallSize = 10;
constexpr short kScanningColour = 12;

short WidthOf(const CPane* pane) {
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    return width;
}

// Its place in the enclosure: a pane's frame starts at its own origin.
short LeftOf(const CPane* pane) { return short(pane->GetHPlace()); }

// The flags say which fields count, so only the font and the size are changed.
void UseSmallApplicationFont(CControl* control) {
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask;
    style.font = applFont;
    style.size = kSmallSize;
    control->SetFontStyleRec(style);
}
} // namespace

void CZ5CopyPane::IZ5CopyPane(CRiduDORURDoc* document, CView* enclosure, CBureaucrat* supervisor, short width,
                              short height, short left, short top, SizingOption hSizing,
                              SizingOption vSizing) {
    IZ5ContentPane(document, enclosure, supervisor, width, height, left, top, hSizing, vSizing);
    CCaption* title = AddOneCaption(this, this, 0, kTitleHeight, kTitleLeft, kTitleTop, sizFIXEDLEFT,
                                    sizFIXEDTOP, TCFString(kCopyStrings, kTitleItem), kTitleFont);
    title->AdjustWidth(0);
    title->SetClickCmd(kFormatsDrawerCommand);
    fSource = AddOneCaption(this, this, kSourceWidth, kRowHeight, kRowLeft, kRowTop, sizFIXEDLEFT,
                            sizFIXEDTOP, TCFString(kCopyStrings, kSourceItem), kListFont);
    // Fitted before the description is made, because that starts 5 after this caption's right
    // edge: a width of 60 puts it at 91.
    fSource->AdjustWidth(0);
    fDescription = AddOneCaption(this, this, 0, kRowHeight, short(kRowLeft + 5 + WidthOf(fSource)), kRowTop,
                                 sizFIXEDLEFT, sizFIXEDTOP, TCFString(), kListFont);
    fDescription->AdjustWidth(0);
    fDrivePopup = new CStdPopupControl;
    // The left edge of 0 is a placeholder until PlacePopup. The pop-up and the eject button get
    // the pane's own supervisor, while the captions get the pane.
    fDrivePopup->IStdPopupControl(kDriveMenu, this, supervisor, kPopupWidth, CStdPopupControl::kPopupHeight,
                                  0, kPopupTop);
    UseSmallApplicationFont(fDrivePopup);
    // Needs both the description and the pop-up to exist, as it measures the one to place the
    // other.
    PlacePopup();
    fIcon = new CIconSuitePane;
    fIcon->IPane(this, this, kIconSize, kIconSize, kRowLeft, kIconTop, sizFIXEDLEFT, sizFIXEDTOP);
    // The lines stand 14 apart, at 63, 77 and 91.
    for (int line = 0; line < 3; ++line)
        fInfo[line] =
            AddOneCaption(this, this, kInfoWidth, kRowHeight, kInfoLeft, short(kInfoTop + line * kInfoStep),
                          sizFIXEDLEFT, sizFIXEDTOP, TCFString(), kListFont);
    // Both notes hang from the bottom edge: in a pane 300 high they stand at 262 and 276, and they
    // keep that distance when the height changes.
    fMultisessionNote =
        AddOneCaption(this, this, kInfoWidth, kRowHeight, kRowLeft, short(height - kNotesFromBottom),
                      sizFIXEDLEFT, sizFIXEDBOTTOM, TCFString(kCopyStrings, kMultisessionItem), kListFont);
    fReadyNote = AddOneCaption(this, this, kInfoWidth, kRowHeight, kRowLeft,
                               short(height - kNotesFromBottom + kRowHeight), sizFIXEDLEFT, sizFIXEDBOTTOM,
                               TCFString(kCopyStrings, kReadyItem), kListFont);
    // Hidden until SetInfo is told that they apply.
    fMultisessionNote->Hide();
    fReadyNote->Hide();
    fEject = new CButton;
    fEject->IButton(kEjectButton, this, supervisor);
    fEject->SetTitle(TCFString(kCopyStrings, kEjectItem));
    fEject->SetClickCmd(kEjectCommand);
    UseSmallApplicationFont(fEject);
}

void CZ5CopyPane::SetInfo(const TCFString& line1, const TCFString& line2, short volume, bool writing,
                          bool multisession, bool ready, bool) {
    fInfo[0]->SetDescriptor(line1);
    // SetInfoScanning colours this line, so the colour is cleared for each new state.
    fInfo[1]->SetPmTextColor(CCaption::kNoColor, CCaption::kNoColor);
    fInfo[1]->SetDescriptor(line2);
    // A single line goes to 70, halfway between the places of the two lines at 63 and 77.
    fInfo[0]->Place(kInfoLeft, line2.IsEmpty() ? kSingleLineTop : kInfoTop, true);
    // The other two states switch off the button or the icon; both are switched on again here.
    fEject->Activate();
    fIcon->Activate();
    if (!writing) {
        if (volume != 0)
            fIcon->GetDriveIcon(volume);
        else
            fIcon->SetIconRef(UTCLIconServices::GetDefaultCDIconRef(), false);
        fIcon->Refresh();
    }
    if (multisession)
        fMultisessionNote->Show();
    else
        fMultisessionNote->Hide();
    if (ready)
        fReadyNote->Show();
    else
        fReadyNote->Hide();
}

void CZ5CopyPane::SetInfoNoDisc() {
    SetInfo(TCFString(kCopyStrings, kNoDiscItem), TCFString(), 0, false, false, false, false);
    // Has to follow SetInfo, which activates the icon. The eject button stays active.
    fIcon->Deactivate();
}

void CZ5CopyPane::SetInfoScanning() {
    SetInfo(TCFString(kProgressStrings, kScanningItem), TCFString(), 0, false, false, false, false);
    fInfo[1]->SetPmTextColor(kScanningColour, kScanningColour);
    fInfo[1]->Refresh();
    // Has to follow SetInfo as well, which activates the button.
    fEject->Deactivate();
    // A pane that is not in a window yet skips the immediate update.
    if (CWindow* window = GetWindow()) window->Update();
}

void CZ5CopyPane::SetDriveDescription(const TCFString& text) {
    // The text comes first, then the width fitted to it, and last the pop-up, which depends on
    // that width.
    fDescription->SetDescriptor(text);
    fDescription->AdjustWidth(0);
    PlacePopup();
}

void CZ5CopyPane::PlacePopup() {
    // A description at 91 that is 100 wide puts the pop-up at 199.
    fDrivePopup->Place(short(LeftOf(fDescription) + WidthOf(fDescription) + kPopupGap), kPopupTop, true);
}
