#include "carbon/HeadlessPresenter.h"

#include "carbon/ModelInput.h"
#include "carbon/drag/DragInternal.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/EventQueue.h"
#include "carbon/menus/MenuBar.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"
#include "corefoundation/CFString.h"

namespace {

struct KeyOf {
    UInt16 code;
    EventModifiers modifiers;
};

KeyOf FindKey(UInt8 character, EventModifiers modifiers) {
    for (EventModifiers extra : {EventModifiers(0), EventModifiers(shiftKey)}) {
        EventModifiers with = EventModifiers(modifiers | extra);
        for (UInt16 code = 0; code < 128; ++code) {
            UInt32 state = 0;
            UInt16 keycode = UInt16((with & 0xFF00) | code);
            if ((KeyTranslate(GetUSKeyboardLayout(), keycode, &state) & charCodeMask) == character) return {code, with};
        }
    }
    return {0, modifiers};
}

} // namespace

namespace carbon_internal {
UInt32 BeepsSoFar();
} // namespace carbon_internal

void HeadlessPresenter::MoveMouse(Point global) { ModelInput::MoveMouse(global); }

void HeadlessPresenter::Click(Point global, EventModifiers modifiers) {
    MouseDown(global, modifiers);
    MouseUp(global, modifiers);
}

void HeadlessPresenter::MouseDown(Point global, EventModifiers modifiers) { ModelInput::MouseDown(global, modifiers); }

void HeadlessPresenter::MouseUp(Point global, EventModifiers modifiers) { ModelInput::MouseUp(global, modifiers); }

void HeadlessPresenter::Drag(Point from, Point to, EventModifiers modifiers) { ModelInput::Drag(from, to, modifiers); }

void HeadlessPresenter::DragAlong(const std::vector<Point>& path, bool toTrash, EventModifiers modifiers) {
    if (path.empty()) return;
    MouseDown(path.front(), modifiers);
    carbon_internal::QueueDragPath(path, toTrash);
}

OSErr HeadlessPresenter::DragIn(DragRef drag, const std::vector<Point>& path) {
    return carbon_internal::CarryForeignDrag(drag, path);
}

void HeadlessPresenter::PressKey(UInt16 virtualKeyCode, EventModifiers modifiers) {
    UInt32 state = 0;
    UInt16 keycode = UInt16((modifiers & 0xFF00) | (virtualKeyCode & 0x7F));
    UInt32 character = KeyTranslate(GetUSKeyboardLayout(), keycode, &state) & charCodeMask;
    UInt32 message = ((UInt32(virtualKeyCode) << 8) & keyCodeMask) | character;
    Point mouse;
    GetGlobalMouse(&mouse);
    EventModifiers withButtonUp = EventModifiers(modifiers | btnState);
    carbon_internal::PostEventRecord(EventRecord{keyDown, message, 0, mouse, withButtonUp});
    carbon_internal::PostEventRecord(EventRecord{keyUp, message, 0, mouse, withButtonUp});
}

void HeadlessPresenter::TypeText(const char* utf8, EventModifiers modifiers) {
    CFStringRef text = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
    if (!text) return;
    Point mouse;
    GetGlobalMouse(&mouse);
    for (CFIndex i = 0; i < CFStringGetLength(text); ++i) {
        UInt8 character = 0;
        if (CFStringGetBytes(text, CFRangeMake(i, 1), kCFStringEncodingMacRoman, 0, false, &character, 1, nullptr) != 1)
            continue;
        KeyOf key = FindKey(character, modifiers);
        UInt32 message = ((UInt32(key.code) << 8) & keyCodeMask) | character;
        EventModifiers withButtonUp = EventModifiers(key.modifiers | btnState);
        carbon_internal::PostEventRecord(EventRecord{keyDown, message, 0, mouse, withButtonUp});
        carbon_internal::PostEventRecord(EventRecord{keyUp, message, 0, mouse, withButtonUp});
    }
    CFRelease(text);
}

void HeadlessPresenter::ChooseMenuItem(MenuID menuID, MenuItemIndex item) {
    carbon_internal::QueueMenuChoice(menuID, item);
    ModelInput::MouseDown(Point{short(GetMBarHeight() / 2), 10});
}

OSStatus HeadlessPresenter::SetApplicationActive(bool active) { return ModelInput::SetApplicationActive(active); }

OSStatus HeadlessPresenter::DumpWindowPNG(WindowRef window, const char* path) {
    if (!window || !window->port) return errInvalidWindowRef;
    if (!path) return paramErr;
    cairo_surface_t* surface = quickdraw::PortSurface(window->port);
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS ? noErr : ioErr;
}

UInt32 HeadlessPresenter::BeepCount() { return carbon_internal::BeepsSoFar(); }

UInt32 HeadlessPresenter::MenuBarDrawCount() { return ::MenuBarDrawCount(); }
