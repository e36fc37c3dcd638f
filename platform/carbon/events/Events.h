// The Event Manager: one in-memory queue of low-level events and the state of
// the keyboard.
//
// There is no hardware here. Whoever stands for the keyboard (the presenter,
// the launcher that turns command-line switches into keys held at start, a
// test) presses and releases keys with KeyboardSetKeyDown; GetKeys and
// GetCurrentKeyModifiers read that state, and PostEvent stamps it on the events
// it queues. Any thread may post; the main thread reads. Every call here is
// guarded by one lock.
#pragma once

#include "base/MacTypes.h"

using EventKind = UInt16;
using EventMask = UInt16;
using EventModifiers = UInt16;

struct EventRecord {
    EventKind what;
    UInt32 message;
    UInt32 when;
    Point where;
    EventModifiers modifiers;
};

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    osMask = 1 << osEvt,
    // High-level events (kind 23) come from the Apple Event Manager's queue.
    highLevelEventMask = 0x0400,
    everyEvent = 0xFFFF,
};

// Key events carry the character in the low byte of the message and the
// virtual key code in the next byte.
enum : UInt32 {
    charCodeMask = 0x000000FF,
    keyCodeMask = 0x0000FF00,
};

enum : EventModifiers {
    activeFlagBit = 0,
    btnStateBit = 7,
    cmdKeyBit = 8,
    shiftKeyBit = 9,
    alphaLockBit = 10,
    optionKeyBit = 11,
    controlKeyBit = 12,
    rightShiftKeyBit = 13,
    rightOptionKeyBit = 14,
    rightControlKeyBit = 15,
};

enum : EventModifiers {
    activeFlag = 1 << activeFlagBit,
    btnState = 1 << btnStateBit,
    cmdKey = 1 << cmdKeyBit,
    shiftKey = 1 << shiftKeyBit,
    alphaLock = 1 << alphaLockBit,
    optionKey = 1 << optionKeyBit,
    controlKey = 1 << controlKeyBit,
    rightShiftKey = 1 << rightShiftKeyBit,
    rightOptionKey = 1 << rightOptionKeyBit,
    rightControlKey = 1 << rightControlKeyBit,
};

// Virtual key codes of the US keyboard: the position of a key, not its character.
enum : UInt16 {
    kVK_ANSI_A = 0x00,
    kVK_ANSI_S = 0x01,
    kVK_ANSI_D = 0x02,
    kVK_ANSI_F = 0x03,
    kVK_ANSI_H = 0x04,
    kVK_ANSI_G = 0x05,
    kVK_ANSI_Z = 0x06,
    kVK_ANSI_X = 0x07,
    kVK_ANSI_C = 0x08,
    kVK_ANSI_V = 0x09,
    kVK_ANSI_B = 0x0B,
    kVK_ANSI_Q = 0x0C,
    kVK_ANSI_W = 0x0D,
    kVK_ANSI_E = 0x0E,
    kVK_ANSI_R = 0x0F,
    kVK_ANSI_Y = 0x10,
    kVK_ANSI_T = 0x11,
    kVK_ANSI_O = 0x1F,
    kVK_ANSI_U = 0x20,
    kVK_ANSI_I = 0x22,
    kVK_ANSI_P = 0x23,
    kVK_ANSI_L = 0x25,
    kVK_ANSI_J = 0x26,
    kVK_ANSI_K = 0x28,
    kVK_ANSI_N = 0x2D,
    kVK_ANSI_M = 0x2E,
    kVK_ANSI_Comma = 0x2B,
    kVK_ANSI_Slash = 0x2C,
    kVK_ANSI_Period = 0x2F,
    kVK_Return = 0x24,
    kVK_Tab = 0x30,
    kVK_Space = 0x31,
    kVK_Delete = 0x33,
    kVK_Escape = 0x35,
    kVK_Command = 0x37,
    kVK_Shift = 0x38,
    kVK_CapsLock = 0x39,
    kVK_Option = 0x3A,
    kVK_Control = 0x3B,
    kVK_RightShift = 0x3C,
    kVK_RightOption = 0x3D,
    kVK_RightControl = 0x3E,
    kVK_ANSI_KeypadEnter = 0x4C,
};

// 128 keys, one bit each: key k is bit (k mod 8), counted from the low end, of
// byte k / 8 of the map.
using KeyMap = UInt32[4];
using KeyMapByteArray = UInt8[16];

// Queue. PostEvent stamps the time, the mouse position (where the presenter
// last put the mouse, the origin until then) and
// the current modifiers; a full queue drops its oldest event. GetNextEvent and
// EventAvail give the first event of the mask (a null event and false when
// there is none); only GetNextEvent removes it. FlushEvents removes the events
// of whichMask from the front of the queue up to the first event of stopMask.
OSErr PostEvent(EventKind eventNum, UInt32 eventMsg);
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
void FlushEvents(EventMask whichMask, EventMask stopMask);

// True when a key-down or auto-key event in the queue is Command-period or
// Escape; the queue is left as it is.
Boolean CheckEventQueueForUserCancel();

// The longest time, in ticks, from a mouse-up to the next mouse-down that
// still makes a double click: half a second.
UInt32 GetDblTime();
// The mouse in global coordinates.
void GetGlobalMouse(Point* globalMouse);
// Whether the button is down now (as the presenter holds it).
Boolean Button();
// Down, and no mouse-down or mouse-up waits in the queue.
Boolean StillDown();
// StillDown; when it is false the mouse-up event is taken out of the queue.
Boolean WaitMouseUp();

// The event loop. Answers the first event of the mask in the queue; else
// waits on the default GLib main context of the main thread (whose sources,
// device, socket and timer, are dispatched meanwhile) for at most sleep
// ticks, and answers the first event posted meanwhile. With a mouse region
// that is not empty, a mouse outside it answers an operating-system event
// whose message's top byte is 0xFA (mouse moved). A wait that ends on its
// time-out, or early on WakeUpProcess, gives a null event and false. On a
// clock other than the system's (a test's virtual clock) the wait does not
// sleep: the clock is advanced to the next timer or the end of the wait.
// An update or activate event is first sent to its window's handlers as a
// Carbon event and answered only as WindowEvents.h says. Main thread only.
struct MacRegion;
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, MacRegion* mouseRgn);

enum : UInt32 {
    mouseMovedMessage = 0xFA,
    suspendResumeMessage = 0x01,
    resumeFlag = 1,
};

// Keyboard.
void GetKeys(KeyMap theKeys);
UInt32 GetCurrentKeyModifiers();
void KeyboardSetKeyDown(UInt16 virtualKeyCode, bool down);
void KeyboardReleaseAllKeys();

// Translates a virtual key code with modifiers through a keyboard layout. keycode
// holds the virtual key code in bits 0..6, the key-up flag in bit 7 and the
// high byte of the modifiers in bits 8..15. The character comes back in bits
// 0..7 (bits 16..23 hold a second character, which the layouts of this
// platform never produce; they have no dead keys, so state stays 0).
UInt32 KeyTranslate(const void* transData, UInt16 keycode, UInt32* state);

// The built-in US layout, which the Script Manager keeps as its cached layout.
const void* GetUSKeyboardLayout();
