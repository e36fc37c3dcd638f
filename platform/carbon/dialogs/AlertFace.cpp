/*
 * Gives an alert its window, lays out the buttons and draws the content. GiveAlertFace measures
 * the texts to get the height, makes the port, places the window, then stores the buttons' bounds
 * in the alert's items and draws. AlertButtonAt reads those bounds to turn a point into an item
 * number, so it depends on GiveAlertFace having run. The texts are measured once for the height
 * and again while drawing, so font, wrap width and gap must stay the same in both places.
 */
#include "carbon/dialogs/AlertFace.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/Screens.h"
#include "corefoundation/CFString.h"

#include <algorithm>

namespace {

constexpr short kWidth = 420;
constexpr short kMargin = 20;
constexpr short kTextGap = 8;
constexpr short kButtonHeight = 20;
constexpr short kButtonGap = 12;
constexpr short kSmallestButton = 69;
constexpr short kButtonPadding = 24;
constexpr short kCorner = 8;

// An owned CFString of UTF-8 text.
class Text {
public:
    // The string is null when the bytes can't be converted, so users have to check Ref() first.
    explicit Text(const std::string& utf8)
        : fString(CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8)) {}
    ~Text() {
        if (fString) CFRelease(fString);
    }
    // A copy would release the same string twice.
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    CFStringRef Ref() const { return fString; }

private:
    CFStringRef fString;
};

ThemeFontID FontOf(size_t textIndex) {
    return textIndex == 0 ? kThemeEmphasizedSystemFont : kThemeSmallSystemFont;
}

// Height of the text wrapped to width, or its width on one line.
Point Measure(const std::string& utf8, ThemeFontID font, short wrapWidth) {
    Text text(utf8);
    Point size{0, wrapWidth};
    SInt16 baseline = 0;
    // A wrap width of 0 asks for one line. A failure gives size 0, and the layout goes on with
    // that.
    if (!text.Ref() ||
        GetThemeTextDimensions(text.Ref(), font, kThemeStateActive, wrapWidth > 0, &size, &baseline) != noErr)
        return Point{0, 0};
    return size;
}

short ButtonWidth(const std::string& title) {
    // A title 30 wide gives 54 and is raised to 69; one 60 wide gives 84.
    return std::max<short>(kSmallestButton, short(Measure(title, kThemeSmallSystemFont, 0).h + kButtonPadding));
}

// The default button at the right, cancel to its left, the other button at
// the left edge, as on the original desktop.
void PlaceButtons(DialogRef alert, short height) {
    short top = short(height - kMargin - kButtonHeight);
    short right = kWidth - kMargin;
    for (const AlertButton& button : alert->request.buttons) {
        short width = ButtonWidth(button.title);
        // Item numbers count from 1, so a button's item must lie within the alert's items.
        Rect& bounds = alert->items[size_t(button.item) - 1].bounds;
        if (button.item == kAlertStdAlertOtherButton) {
            bounds = Rect{top, kMargin, short(top + kButtonHeight), short(kMargin + width)};
        } else {
            bounds = Rect{top, short(right - width), short(top + kButtonHeight), right};
            // A button 69 wide at the right edge spans 331 to 400, and the next one ends at 400 -
            // 69 - 12 = 319.
            right = short(right - width - kButtonGap);
        }
    }
}

short TextHeight(const AlertRequest& request) {
    short height = 0;
    for (size_t i = 0; i < request.texts.size(); ++i)
        height = short(height + Measure(request.texts[i], FontOf(i), kWidth - 2 * kMargin).v + kTextGap);
    return height;
}

void DrawBox(const std::string& utf8, ThemeFontID font, const Rect& box, SInt16 just) {
    Text text(utf8);
    if (text.Ref()) DrawThemeTextBox(text.Ref(), font, kThemeStateActive, true, &box, just, nullptr);
}

void Draw(DialogRef alert) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(alert->window.port);
    Rect all;
    GetPortBounds(alert->window.port, &all);
    // This comes before EraseRect, which fills with the port's background.
    SetThemeBackground(kThemeBrushDialogBackgroundActive, 32, true);
    EraseRect(&all);
    short top = kMargin;
    const AlertRequest& request = alert->request;
    for (size_t i = 0; i < request.texts.size(); ++i) {
        short height = Measure(request.texts[i], FontOf(i), kWidth - 2 * kMargin).v;
        Rect box{top, kMargin, short(top + height), short(kWidth - kMargin)};
        DrawBox(request.texts[i], FontOf(i), box, teJustLeft);
        top = short(top + height + kTextGap);
    }
    for (const AlertButton& button : request.buttons) {
        const Rect& bounds = alert->items[size_t(button.item) - 1].bounds;
        PenNormal();
        if (button.item == alert->defaultItem) PenSize(2, 2);
        FrameRoundRect(&bounds, kCorner, kCorner);
        PenNormal();
        short textHeight = Measure(button.title, kThemeSmallSystemFont, 0).v;
        short middle = short((bounds.top + bounds.bottom - textHeight) / 2);
        Rect label{middle, bounds.left, short(middle + textHeight), bounds.right};
        DrawBox(button.title, kThemeSmallSystemFont, label, teJustCenter);
    }
    SetPort(saved);
}

Rect PlaceOf(WindowRef parent, short height) {
    if (parent) {
        // Centres the sheet on its parent: a parent from 100 to 700 gives 100 + (600 - 420) / 2 =
        // 190.
        short left = short(parent->bounds.left + (parent->bounds.right - parent->bounds.left - kWidth) / 2);
        return Rect{parent->bounds.top, left, short(parent->bounds.top + height), short(left + kWidth)};
    }
    Rect screen{0, 0, 0, 0};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    short left = short(screen.left + std::max(0, (screen.right - screen.left - kWidth) / 2));
    // With 768 available from 0 and a height of 168 the top is 600 / 3 = 200. An alert taller than
    // the screen starts at the screen's top.
    short top = short(screen.top + std::max(0, (screen.bottom - screen.top - height) / 3));
    return Rect{top, left, short(top + height), short(left + kWidth)};
}

} // namespace

void carbon_internal::GiveAlertFace(DialogRef alert, WindowRef parent) {
    // An alert that already has a port keeps it, so a second call changes nothing.
    if (!alert || alert->window.port) return;
    short height = short(kMargin + TextHeight(alert->request) + kMargin + kButtonHeight + kMargin);
    CGrafPtr port = quickdraw::NewWindowPort(Rect{0, 0, height, kWidth});
    if (!port) return;
    OpaqueWindowPtr& window = alert->window;
    window.port = port;
    window.windowClass = window.isSheet ? kSheetAlertWindowClass : kMovableAlertWindowClass;
    window.bounds = PlaceOf(window.isSheet ? parent : nullptr, height);
    if (!window.title && !alert->request.texts.empty())
        window.title = CFStringCreateWithCString(nullptr, alert->request.texts[0].c_str(), kCFStringEncodingUTF8);
    // Draw reads the bounds set here, so the buttons must be placed first.
    PlaceButtons(alert, height);
    Draw(alert);
}

DialogItemIndex carbon_internal::AlertButtonAt(DialogRef alert, Point local) {
    if (!alert) return 0;
    for (const AlertButton& button : alert->request.buttons) {
        const Rect& r = alert->items[size_t(button.item) - 1].bounds;
        // The right and bottom edges lie outside the button, as is usual for QuickDraw rectangles.
        if (local.v >= r.top && local.v < r.bottom && local.h >= r.left && local.h < r.right) return button.item;
    }
    return 0;
}
