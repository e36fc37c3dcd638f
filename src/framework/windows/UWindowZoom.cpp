/*
 * Picks a window's standard state from the screens it stands on, then lets the Window Manager
 * zoom. For zooming out, the device loop fills a search record on the stack with the best screen,
 * and the wanted rectangle is placed at the content's corner in global coordinates. It is first
 * shifted whole towards that screen and only cut when a part still sticks out. Zooming in skips
 * all this and uses the state the Window Manager remembers.
 */
#include "src/framework/windows/UWindowZoom.h"

#include "carbon/windows/Screens.h"

namespace {

constexpr short kMinTitleBarHeight = 21;
constexpr short kScreenGap = 3;
constexpr short kNoIdealSize = 30000;
constexpr short kMenuBarOverlap = 2;
constexpr short kRightMargin = 64;

// Lives only for one device loop; its address travels through the loop's long parameter. The
// content is global, like the screen rectangles it is compared with.
struct ScreenSearch {
    GDHandle device;
    long area;
    Rect content;
};

Rect Region(WindowRef window, WindowRegionCode code) {
    Rect r{0, 0, 0, 0};
    GetWindowBounds(window, code, &r);
    return r;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The sum of two shorts can leave the range of a short: 30000 + 3000 is 33000, which would wrap to
// a negative edge, and is held at 32767 instead.
short Pin(long value) {
    return short(value < -32767 ? -32767 : value > 32767 ? 32767 : value);
}

// The screen that shows the most of the content: the first of equals.
GDHandle ScreenShowingMost(WindowRef window) {
    static DeviceLoopDrawingUPP calcArea = NewDeviceLoopDrawingUPP(&UWindowZoom::CalcWindowAreaOnScreen);
    // The area starts at -1 so that the first screen meeting the content wins. When none does,
    // device stays null and UsableRect falls back to the main screen.
    ScreenSearch search{nullptr, -1, Region(window, kWindowContentRgn)};
    Rect portBounds;
    GetWindowPortBounds(window, &portBounds);
    RgnHandle area = NewRgn();
    RectRgn(area, &portBounds);
    DeviceLoop(area, calcArea, reinterpret_cast<long>(&search), singleDevices);
    DisposeRgn(area);
    return search.device;
}

// Where windows may go on the screen; without the platform's answer, the
// screen less the menu bar and a margin on the right of the main screen.
Rect UsableRect(GDHandle device) {
    Rect usable;
    if (device && GetAvailableWindowPositioningBounds(device, &usable) == noErr) return usable;
    if (!device) device = GetMainDevice();
    GetDeviceRect(device, &usable);
    if (device == GetMainDevice()) {
        // With a 22 pixel menu bar, a top of 0 becomes 20.
        usable.top = short(usable.top + GetMBarHeight() - kMenuBarOverlap);
        usable.right = short(usable.right - kRightMargin);
    }
    return usable;
}

// Each side is tested by itself. The rectangle is the content's, so the title bar or border is
// added to the gap to keep the frame on the screen too: with a screen's left at 0 and a 4 pixel
// border, the content starts at 7.
void CutToScreen(WindowRef window, const Rect& s, short titleBar, Rect* z) {
    if (z->left <= s.left + kScreenGap) z->left = short(s.left + kScreenGap + UWindowZoom::GetLeftBorder(window));
    if (z->right > s.right) z->right = short(s.right - kScreenGap - UWindowZoom::GetRightBorder(window));
    if (z->top < s.top) z->top = short(s.top + kScreenGap + titleBar);
    if (z->bottom >= s.bottom - kScreenGap)
        z->bottom = short(s.bottom - kScreenGap - UWindowZoom::GetBottomBorderHeight(window));
}

Rect StandardState(WindowRef window, const Rect* ideal, short titleBar) {
    Rect s = UsableRect(ScreenShowingMost(window));
    // Without an ideal the size exceeds the screen on purpose. On a screen from 0 to 1024 with the
    // content's left at 100, the span 100 to 30100 is shifted by -29079 to -28979 to 1021;
    // CutToScreen then moves the left to 3 plus the border.
    Rect wanted = ideal ? *ideal : Rect{0, 0, kNoIdealSize, kNoIdealSize};
    Rect content = Region(window, kWindowContentRgn);
    Rect z{Pin(long(wanted.top) + content.top), Pin(long(wanted.left) + content.left),
           Pin(long(wanted.bottom) + content.top), Pin(long(wanted.right) + content.left)};
    Rect v;
    if (!SectRect(&z, &s, &v)) {
        z = wanted;
    } else if (!SameRect(z, v)) {
        OffsetRect(&z, UWindowZoom::CalculateOffsetAmount(z.left, z.right, v.left, v.right, s.left, s.right),
                   UWindowZoom::CalculateOffsetAmount(z.top, z.bottom, v.top, v.bottom, s.top, s.bottom));
    }
    // Intersected again because the shift may not be enough: a span larger than the screen still
    // sticks out.
    SectRect(&z, &s, &v);
    if (!SameRect(z, v)) CutToScreen(window, s, titleBar, &z);
    return z;
}

} // namespace

void UWindowZoom::ZoomTheWindow(WindowRef window, WindowPartCode part, const Rect* ideal) {
    GrafPtr saved;
    GetPort(&saved);
    short titleBar = GetTitleBarHeight(window);
    // The port must be current before the standard state is computed, since DeviceLoop reads its
    // region in the current port's coordinates.
    SetPortWindowPort(window);
    if (part == inZoomOut) {
        Rect standard = StandardState(window, ideal, titleBar);
        SetWindowStandardState(window, &standard);
    }
    Rect portBounds;
    GetWindowPortBounds(window, &portBounds);
    // The clip is opened to the whole port first, or the erasing would stop at the old clip.
    ClipRect(&portBounds);
    EraseRect(&portBounds);
    // False leaves the window's place in the front-to-back order alone.
    ZoomWindow(window, part, false);
    SetPort(saved);
}

void UWindowZoom::CalcWindowAreaOnScreen(short, short, GDHandle device, long data) {
    auto* search = reinterpret_cast<ScreenSearch*>(data);
    Rect screen, common;
    if (GetDeviceRect(device, &screen) != noErr || !SectRect(&search->content, &screen, &common)) return;
    long area = long(common.bottom - common.top) * (common.right - common.left);
    if (area > search->area) {
        search->area = area;
        search->device = device;
    }
}

// For a screen from 0 to 1024, a span from 900 to 1100 has 76 pixels hidden, so it moves by -79 to
// end at 1021; one from -50 to 150 moves by 53 to start at 3. A wholly visible span gets 0.
short UWindowZoom::CalculateOffsetAmount(short start, short end, short visibleStart, short visibleEnd,
                                         short screenStart, short screenEnd) {
    if (start < screenStart && end > screenEnd) return 0;
    int offScreen = (end - start) - (visibleEnd - visibleStart);
    if (offScreen > 0) offScreen += kScreenGap;
    return short(end <= screenEnd ? offScreen : -offScreen);
}

short UWindowZoom::GetTitleBarHeight(WindowRef window) {
    short height = short(Region(window, kWindowContentRgn).top - Region(window, kWindowStructureRgn).top);
    return height < kMinTitleBarHeight ? kMinTitleBarHeight : height;
}

short UWindowZoom::GetLeftBorder(WindowRef window) {
    return short(Region(window, kWindowContentRgn).left - Region(window, kWindowStructureRgn).left);
}

// Right and bottom subtract the content from the structure, the reverse of left and top, so that a
// frame around the content gives positive widths.
short UWindowZoom::GetRightBorder(WindowRef window) {
    return short(Region(window, kWindowStructureRgn).right - Region(window, kWindowContentRgn).right);
}

short UWindowZoom::GetBottomBorderHeight(WindowRef window) {
    return short(Region(window, kWindowStructureRgn).bottom - Region(window, kWindowContentRgn).bottom);
}
