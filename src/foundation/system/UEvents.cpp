/*
 * Detects a user's cancel, reports which keys are down, and waits in ticks. The cancel test passes
 * an event through the Command filter, then through the keyboard layout's translation. The queries
 * named after a modifier read the given event, or the keyboard when there is none. The free
 * functions at the end share the same helpers.
 */
#include "src/foundation/system/UEvents.h"

#include "base/Clock.h"
#include "carbon/processes/ScriptManager.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/threads/LXThread.h"
#include "src/hiview/events/TCarbonEvent.h"

namespace {

constexpr long kOneHourTicks = 216000;

const void* CachedKeyboardLayout() {
    return reinterpret_cast<const void*>(GetScriptManagerVariable(smKCHRCache));
}

bool IsCommandKeyEvent(const EventRecord* event) {
    return event && (event->what == keyDown || event->what == autoKey) && (event->modifiers & cmdKey);
}

// Translates the event's key without Command; a period in either character
// makes it a cancel, whatever Command did to the character sent.
bool TranslatesToPeriod(const EventRecord* event, const void* layout) {
    // The low byte is cleared to make room for the key code: Command-Shift, 0x0300, becomes 0x0200
    // and is joined with the code from the message's second byte.
    UInt16 modifiers = UInt16(event->modifiers & ~cmdKey & 0xFF00);
    UInt16 keyCode = UInt16((event->message & keyCodeMask) >> 8);
    UInt32 state = 0;
    UInt32 characters = KeyTranslate(layout, UInt16(modifiers | keyCode | 0x80), &state);
    return (characters & 0xFF) == '.' || ((characters >> 16) & 0xFF) == '.';
}

// Key k is bit (k mod 8), from the low end, of byte k / 8 of the map.
bool KeyMapHas(short keyCode) {
    // The map holds 128 bits, so other codes would read outside it. Key 55 is bit 7 of byte 6.
    if (keyCode < 0 || keyCode >= 128)
        return false;
    KeyMap keys;
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const UInt8*>(keys);
    return (bytes[keyCode >> 3] >> (keyCode & 7)) & 1;
}

} // namespace

Boolean UEvents::AbortInQueue() {
    if (!CheckEventQueueForUserCancel())
        return false;
    // Removes every waiting key-down, not just the cancel, so keys typed ahead go too.
    FlushEvents(keyDownMask, 0);
    return true;
}

Boolean UEvents::AbortInQueueNoFlush() { return CheckEventQueueForUserCancel(); }

Boolean UEvents::IsCancelEvent(const EventRecord* event) {
    if (!IsCommandKeyEvent(event))
        return false;
    const void* layout = CachedKeyboardLayout();
    return layout && TranslatesToPeriod(event, layout);
}

void UEvents::Wait(long ticks) {
    // Sixty ticks make a second: 30 ticks sleep 500 ms. Zero, negative, and waits of an hour or
    // more return at once.
    if (ticks > 0 && ticks < kOneHourTicks)
        LXThreadSleep(int(ticks * 1000 / 60));
}

void UEvents::WaitUntil(unsigned long tick) {
    // The unsigned subtraction survives the counter's wrap: tick 5 seen from 0xFFFFFFFB is 10
    // ticks ahead, and a tick just past comes out negative.
    SInt32 remaining = SInt32(UInt32(tick) - TickCount());
    if (remaining > 0)
        Wait(remaining);
}

// The four modifiers come from the current modifier state, other keys from the key map; the event
// is ignored.
Boolean UEvents::KeyIsDown(short keyCode, EventRef) {
    switch (keyCode) {
    case kVK_Command:
        return (GetCurrentKeyModifiers() & cmdKey) != 0;
    case kVK_Shift:
        return (GetCurrentKeyModifiers() & shiftKey) != 0;
    case kVK_Option:
        return (GetCurrentKeyModifiers() & optionKey) != 0;
    case kVK_Control:
        return (GetCurrentKeyModifiers() & controlKey) != 0;
    default:
        return KeyMapHas(keyCode);
    }
}

Boolean UEvents::CommandKeyIsDown(EventRef event) { return (GetCurrentOrEventKeyModifiers(event) & cmdKey) != 0; }

Boolean UEvents::ShiftKeyIsDown(EventRef event) { return (GetCurrentOrEventKeyModifiers(event) & shiftKey) != 0; }

Boolean UEvents::OptionKeyIsDown(EventRef event) { return (GetCurrentOrEventKeyModifiers(event) & optionKey) != 0; }

Boolean UEvents::ControlKeyIsDown(EventRef event) {
    return (GetCurrentOrEventKeyModifiers(event) & controlKey) != 0;
}

UInt32 UEvents::GetKeyModifiersFromCarbonEvent(EventRef event) {
    TCarbonEvent holder(event);
    unsigned long modifiers = 0;
    holder.GetParameter(kEventParamKeyModifiers, &modifiers);
    return UInt32(modifiers);
}

UInt32 UEvents::GetCurrentOrEventKeyModifiers(EventRef event) {
    return event ? GetKeyModifiersFromCarbonEvent(event) : GetCurrentKeyModifiers();
}

Boolean AbortInQueue() { return UEvents::AbortInQueue(); }

Boolean IsCancelEvent(const EventRecord* event) {
    if (!IsCommandKeyEvent(event))
        return false;
    // A missing layout goes to FailNILRes here, where the class method answers false.
    return TranslatesToPeriod(event, FailNILRes(CachedKeyboardLayout()));
}

Boolean KeyIsDown(short keyCode) { return KeyMapHas(keyCode); }
