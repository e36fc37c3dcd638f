/*
 * Holds one line of text and draws it through CFDraw, in the theme font or in the port's current
 * font. Text changes go through SetDescriptor, which either paints at once or leaves the pane for
 * the next update. NaturalWidth, AdjustWidth and Draw measure with the same font choice and set
 * aside the same room for the menu's triangle. A click sends the command or opens the pop-up menu,
 * and UpdateWantsClicks must run after a change to either.
 */
#include "src/ui/progress/CCaption.h"

#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/Palettes.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/framework/controls/CPopupMenu.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CTextEnvirons.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The text's margin, and the room the menu's triangle takes after it.
constexpr long kTextMargin = 2;
constexpr long kTriangleRoom = 10;
// The menu pops up in the application font at this size.
constexpr short kPopupTextSize = 10;

} // namespace

CCaption::CCaption() = default;

CCaption::~CCaption() = default;

void CCaption::ICaption(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                        short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    fJustification = 0;
    fActiveColor = kNoColor;
    fInactiveColor = kNoColor;
}

long CCaption::GetValue() const {
    char text[64];
    // Only the leading number counts: "12:05" reads as 12, and a text that starts with no number
    // reads as 0.
    return std::strtol(fText.CString(sizeof text - 1, text), nullptr, 10);
}

void CCaption::SetValue(long value) {
    SetDescriptor(TCFString::Int(value));
}

void CCaption::SetDescriptor(const TCFString& text) {
    fText = text;
    if (fImmediateUpdate && !fUseThemeFont && ReallyVisible()) {
        Prepare();
        Rect area;
        FrameToQDR(&fFrame, &area);
        // The old text has to go first, or a shorter new one would leave its end showing.
        EraseBackgroundRect(&area);
        Draw(&area);
        return;
    }
    Refresh();
}

void CCaption::SetTextInfo(short font, short size, short style, short mode) {
    // The environment is made and appended once; later calls change that same object, so the chain
    // does not grow.
    if (!fTextEnvirons) {
        fTextEnvirons = new CTextEnvirons(true);
        AppendEnvirons(fTextEnvirons);
    }
    TextInfoRec info{font, size, style, mode};
    fTextEnvirons->SetTextInfo(&info);
    ForceNextPrepare();
}

void CCaption::SetPmTextColor(short active, short inactive) {
    fActiveColor = active;
    fInactiveColor = inactive;
}

void CCaption::SetClickCmd(long command) {
    fClickCmd = command;
    UpdateWantsClicks();
}

void CCaption::AddPopupMenu(short menuID) {
    // The old menu is destroyed before the new one is built; a plain assignment would have both
    // alive for a moment, even under the same ID.
    fPopupMenu.reset();
    if (menuID != 0) {
        fPopupMenu = std::make_unique<CPopupMenu>(menuID, this, false, false, false);
        if (gBartender) {
            gBartender->SetDimOption(menuID, kDimNone);
            gBartender->SetUnchecking(menuID, true);
        }
        fPopupMenu->SetMarkChar(kPopupMark);
    }
    UpdateWantsClicks();
}

void CCaption::UpdateWantsClicks() {
    SetWantsClicks(fClickCmd != 0 || fPopupMenu != nullptr);
}

void CCaption::SetThemeFontID(UInt16 fontID) {
    fThemeFontID = fontID;
    fUseThemeFont = true;
}

long CCaption::NaturalWidth() {
    Prepare();
    CFDrawContext context{fUseThemeFont ? ThemeFontID(fThemeFontID) : ThemeFontID(kThemeCurrentPortFont)};
    // A text 40 wide takes 42, or 52 with a menu.
    return CFDraw::StringWidth(fText, context) + kTextMargin + (fPopupMenu ? kTriangleRoom : 0);
}

void CCaption::AdjustWidth(short width) {
    long natural = NaturalWidth();
    long wanted = width == 0 ? natural : width;
    if (wanted < natural) {
        CFDrawContext context{fUseThemeFont ? ThemeFontID(fThemeFontID) : ThemeFontID(kThemeCurrentPortFont)};
        // The margin and triangle room are natural less the text's width, and the text gets what
        // remains. With a menu, a text 80 wide has a natural width of 92; asked for 60, it is cut
        // to 48. The cut text replaces fText, so GetDescriptor returns it and a wider call later
        // does not restore the rest.
        fText = CFDraw::TruncateString(fText, context, truncEnd, wanted - (natural - CFDraw::StringWidth(fText, context)));
    }
    if (wanted == fWidth) return;
    // Refreshed before and after the resize, so that both the old and the new area are redrawn.
    Refresh();
    Rect delta{0, 0, 0, short(wanted - fWidth)};
    ResizeFrame(&delta);
    CalcAperture();
    Refresh();
}

void CCaption::Draw(Rect*) {
    Prepare();
    if (fActiveColor != kNoColor) {
        bool active = IsActive();
        // Without an inactive colour the active one serves both states.
        PmForeColor(active || fInactiveColor == kNoColor ? fActiveColor : fInactiveColor);
    }
    CFDrawContext context{fUseThemeFont ? ThemeFontID(fThemeFontID) : ThemeFontID(kThemeCurrentPortFont),
                          IsActive() ? kThemeStateActive : kThemeStateInactive};
    context.SetJustification(fJustification);
    Rect box;
    FrameToQDR(&fFrame, &box);
    if (fPopupMenu) box.right = short(box.right - kTriangleRoom);
    CFDraw::DrawString(fText, context, box, true, truncMiddle);
    if (fPopupMenu) {
        long end = box.left + std::min<long>(CFDraw::StringWidth(fText, context), box.right - box.left);
        DrawTriangle(end, box.top);
    }
    // Keeps the palette colour from carrying over into whatever is drawn next in this port.
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

// Three lines of 6, 4 and 2 points, a little right of the text's end.
void CCaption::DrawTriangle(long textEnd, long top) {
    for (short line = 0; line < 3; ++line) {
        short h = short(textEnd + 3 + line);
        short v = short(top + 4 + line);
        MoveTo(h, v);
        // LineTo paints its end point too, hence the -1: the first line runs from top + 4 to top +
        // 9, six points.
        LineTo(h, short(v + 6 - 2 * line - 1));
    }
}

void CCaption::DoClick(Point, short, long) {
    // The command wins: a caption with both a command and a menu does not open the menu.
    if (fClickCmd != 0) {
        DoCommand(fClickCmd);
        return;
    }
    if (!fPopupMenu) return;
    InitCursor();
    Prepare();
    TextFont(applFont);
    TextSize(kPopupTextSize);
    CFDrawContext context{fUseThemeFont ? ThemeFontID(fThemeFontID) : ThemeFontID(kThemeCurrentPortFont)};
    LongPt end{fFrame.top, SInt32(fFrame.left + CFDraw::StringWidth(fText, context) + kTextMargin)};
    Point where;
    FrameToWind(&end, &where);
    Rect content{};
    if (CWindow* window = GetWindow()) GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // The menu wants screen coordinates, so the content area's origin is added: 30 down in a
    // window whose content starts at 100 gives 130.
    fPopupMenu->PopupSelect(Point{short(where.v + content.top), short(where.h + content.left)}, 0);
}

void CCaption::Activate() {
    // Read before the base call changes it; Draw picks colour and theme state by activity, so a
    // real change needs a redraw.
    bool wasActive = PeekActive();
    CPane::Activate();
    if (!wasActive) Refresh();
}

void CCaption::Deactivate() {
    CPane::Deactivate();
    Refresh();
}
