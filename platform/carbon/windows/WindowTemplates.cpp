/*
 * Turns classic window descriptions into calls on the window model. A 'WIND' resource is checked
 * and unpacked into plain arguments for NewCWindow, which maps the definition id to a class and
 * attributes, creates the window, and then sets its title, reference constant and place before
 * showing it. Each stage gives up with null when its input or the creation fails.
 */
#include "carbon/windows/WindowTemplates.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include "corefoundation/CFString.h"

#include <cstring>

namespace {

// 'WIND': bounds (8), procID (2), visible (2), close box (2), refCon (4),
// title (a Pascal string), then an optional position word.
constexpr long kTitleOffset = 18;

// The range runs from 1985 to 1999, since 1991 + 8 is its inclusive upper end.
bool IsFloatingProc(short procID) {
    return procID >= kWindowFloatProc && procID <= kWindowFloatZoomGrowProc + 8;
}

// An empty or null title makes no call, so the window keeps the title it was created with.
void SetTitle(WindowRef window, ConstStr255Param title) {
    if (!title || title[0] == 0) return;
    CFStringRef text = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    if (!text) return;
    SetWindowTitleWithCFString(window, text);
    CFRelease(text);
}

} // namespace

void WindowKindOfProc(short procID, bool goAwayFlag, WindowClass* windowClass, WindowAttributes* attributes) {
    WindowAttributes close = goAwayFlag ? WindowAttributes(kWindowCloseBoxAttribute) : 0;
    // Float ids are decoded by their distance from 1985: 1987 gives 2, which sets the grow bit
    // alone; 1989 gives 4, zoom alone; 1991 gives 6, both. Without this branch they would fall to
    // the default and become document windows.
    if (IsFloatingProc(procID)) {
        // The float ids go in pairs: odd ones grow, and 1989 on zoom.
        short variant = short(procID - kWindowFloatProc);
        *windowClass = kFloatingWindowClass;
        *attributes = close | kWindowCollapseBoxAttribute | ((variant & 2) ? WindowAttributes(kWindowResizableAttribute) : 0) |
                      (variant >= 4 ? WindowAttributes(kWindowFullZoomAttribute) : 0);
        return;
    }
    switch (procID) {
    case kWindowSheetProc:
    case kWindowSimpleProc:
        *windowClass = kSheetWindowClass;
        *attributes = 0;
        return;
    case dBoxProc:
        *windowClass = kModalWindowClass;
        *attributes = 0;
        return;
    case plainDBox:
        *windowClass = kPlainWindowClass;
        *attributes = 0;
        return;
    case altDBoxProc:
        *windowClass = kAltPlainWindowClass;
        *attributes = 0;
        return;
    case movableDBoxProc:
        *windowClass = kMovableModalWindowClass;
        *attributes = 0;
        return;
    case noGrowDocProc:
        *windowClass = kDocumentWindowClass;
        *attributes = close | kWindowCollapseBoxAttribute;
        return;
    case zoomDocProc:
        *windowClass = kDocumentWindowClass;
        *attributes = close | kWindowCollapseBoxAttribute | kWindowFullZoomAttribute | kWindowResizableAttribute;
        return;
    case zoomNoGrow:
        *windowClass = kDocumentWindowClass;
        *attributes = close | kWindowCollapseBoxAttribute | kWindowFullZoomAttribute;
        return;
    // Id 0 (documentProc) lands here too, along with any id not listed above.
    default:
        *windowClass = kDocumentWindowClass;
        *attributes = close | kWindowCollapseBoxAttribute | kWindowResizableAttribute;
        return;
    }
}

WindowRef NewCWindow(void*, const Rect* bounds, ConstStr255Param title, Boolean visible, short procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon) {
    if (!bounds) return nullptr;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    WindowKindOfProc(procID, goAwayFlag, &windowClass, &attributes);
    WindowRef window = nullptr;
    if (CreateNewWindow(windowClass, attributes, bounds, &window) != noErr) return nullptr;
    SetTitle(window, title);
    SetWRefCon(window, refCon);
    // kFirstWindowOfClass is the pointer value -1 and not a real window, so it must be told apart
    // before behind is used as one. Showing comes last, so the window appears already titled and
    // in its place.
    if (behind == kFirstWindowOfClass) BringToFront(window);
    else if (behind) SendBehind(window, behind);
    if (visible) ShowWindow(window);
    return window;
}

WindowRef GetNewCWindow(short windowID, void* storage, WindowRef behind) {
    Handle resource = GetResource('WIND', windowID);
    if (!resource) return nullptr;
    long size = GetHandleSize(resource);
    const char* data = *resource;
    // The first test makes the title's length byte readable, the second the whole title: five
    // characters need 18 + 1 + 5 = 24 bytes.
    if (size <= kTitleOffset || size < kTitleOffset + 1 + UInt8(data[kTitleOffset])) return nullptr;
    // The casts to short keep negative coordinates: 0xFFEC becomes -20.
    Rect bounds{short(ReadBE16(data)), short(ReadBE16(data + 2)), short(ReadBE16(data + 4)),
                short(ReadBE16(data + 6))};
    short procID = short(ReadBE16(data + 8));
    bool visible = data[10] != 0;
    bool goAway = data[12] != 0;
    auto refCon = SRefCon(SInt32(ReadBE32(data + 14)));
    Str255 title;
    // The extra byte is the Pascal length byte; at the longest, 255 + 1 bytes fill title exactly.
    std::memcpy(title, data + kTitleOffset, size_t(UInt8(data[kTitleOffset])) + 1);
    return NewCWindow(storage, &bounds, title, visible, procID, behind, goAway, refCon);
}
