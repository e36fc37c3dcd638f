/*
 * Connects a pop-up menu to a pane: a click is turned into a global point and a starting command,
 * and the menu does the rest. The pane is the menu's supervisor, so chosen commands come to it
 * first, and news of a changed item goes to NewMenuSelection before the pane broadcasts it on.
 * Activation decides whether Draw lays a gray pattern over the pane, so both activation changes
 * cause a redraw.
 */
#include "src/framework/controls/CPopupPane.h"

#include "base/Endian.h"
#include "carbon/processes/LowMem.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/windows/CWindow.h"

namespace {

// Byte offsets into the template, whose last word read here ends at byte 28.
constexpr size_t kMenuIDAt = 22;
constexpr size_t kAutoSelectAt = 24;
constexpr size_t kOptionsAt = 26;
// Tested against the whole 16-bit options word: 0x0300 turns on both multiple selection and radio
// style.
constexpr UInt16 kMultiSelectBit = 1 << 8;
constexpr UInt16 kRadioStyleBit = 1 << 9;

// Template words are big-endian and are read that way whatever the processor's byte order.
UInt16 Word(const char* data, size_t at) { return ReadBE16(reinterpret_cast<const UInt8*>(data) + at); }

} // namespace

CPopupPane::CPopupPane() { SetWantsClicks(true); }

CPopupPane::~CPopupPane() { delete fMenu; }

void CPopupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    UInt16 options = Word(data, kOptionsAt);
    MakePopupMenu(short(Word(data, kMenuIDAt)), Word(data, kAutoSelectAt) != 0, (options & kMultiSelectBit) != 0,
                  (options & kRadioStyleBit) != 0);
    fTextFont = LMGetSysFontFam();
    fTextSize = LMGetSysFontSize();
    fTextStyle = normal;
}

void CPopupPane::MakePopupMenu(short menuID, bool autoSelect, bool multiSelect, bool radioStyle) {
    SetMenu(new CPopupMenu(menuID, this, autoSelect, multiSelect, radioStyle));
}

void CPopupPane::SetMenu(CPopupMenu* menu) {
    // Setting the same menu again must do nothing, or it would be deleted and then kept.
    if (menu == fMenu) return;
    delete fMenu;
    fMenu = menu;
}

short CPopupPane::GetHelpBalloonState() { return PeekActive() ? 0 : 1; }

void CPopupPane::Prepare() {
    CPane::Prepare();
    if (GetEnvirons()) return;
    TextFont(fTextFont);
    TextSize(fTextSize);
    TextFace(Style(fTextStyle));
}

void CPopupPane::DoClick(Point hitPt, short modifiers, long when) {
    if (!fMenu) return;
    // The answer is not needed, because PopupSelect has already sent the command to the
    // supervisor.
    fMenu->PopupSelect(CalcPopupPoint(hitPt, modifiers, when), CalcPopupCmd());
}

Point CPopupPane::FrameToGlobal(LongPt framePt) {
    Point where;
    FrameToWind(&framePt, &where);
    CWindow* window = GetWindow();
    Rect content{};
    if (window) GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // Adds the corner of the window's content area: window point v 40, h 30 with content at top
    // 100, left 200 gives v 140, h 230. Without a window the corner is 0, 0 and window coordinates
    // come back.
    return Point{short(where.v + content.top), short(where.h + content.left)};
}

Point CPopupPane::CalcPopupPoint(Point where, short, long) { return FrameToGlobal(LongPt{where.v, where.h}); }

void CPopupPane::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider == fMenu && fMenu && reason == CPopupMenu::kItemChanged) {
        // The subclass hook runs first, so the pane has already reacted when its own listeners
        // hear of the change.
        NewMenuSelection(*static_cast<short*>(info));
        BroadcastChange(CPopupMenu::kItemChanged, info);
        return;
    }
    CPane::ProviderChanged(provider, reason, info);
}

void CPopupPane::Draw(Rect* area) {
    if (PeekActive()) return;
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    // patBic clears the pixels under the pattern's black dots and leaves the others, which thins
    // out what is there. A subclass therefore has to draw its contents before calling this.
    PenMode(patBic);
    PaintRect(area);
    PenNormal();
}

void CPopupPane::Activate() {
    CPane::Activate();
    Refresh();
}

void CPopupPane::Deactivate() {
    // Comes first, so that Draw finds the pane inactive and dims it.
    CPane::Deactivate();
    CWindow* window = GetWindow();
    if (!window) return;
    WindowAttributes attributes = 0;
    FailOSErr(GetWindowAttributes(window->GetMacWindow(), &attributes));
    // In a compositing window drawing belongs in the update cycle, so the pane is only marked for
    // redrawing.
    if (attributes & kWindowCompositingAttribute) {
        Refresh();
        return;
    }
    DrawNow();
}

void CPopupPane::DrawNow() {
    CWindow* window = GetWindow();
    if (!window) return;
    Prepare();
    Rect aperture;
    FrameToWindR(&fAperture, &aperture);
    WindowAttributes attributes = 0;
    FailOSErr(GetWindowAttributes(window->GetMacWindow(), &attributes));
    // Takes the area out of the pending update, since it is drawn in full just below and would
    // otherwise be drawn twice.
    if (!(attributes & kWindowCompositingAttribute)) ValidWindowRect(window->GetMacWindow(), &aperture);
    DrawAll(&aperture);
}
