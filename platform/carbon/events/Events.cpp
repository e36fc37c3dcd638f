/*
 * Keeps a bounded queue of events together with the key map, mouse position and button, all in one
 * EventState behind one mutex. The setters change that state without queueing anything; PostEvent
 * and PostEventRecord add events and then wake the event loop. GetNextEvent and EventAvail both
 * read through TakeEvent, which looks in the queue first, then asks the high-level source, then
 * falls back to a null event. The mutex is not recursive, so the presenter, the event loop and the
 * high-level source are called only while it is free.
 */
#include "carbon/events/Events.h"

#include "base/Clock.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/KeyboardLayout.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/windows/PresenterObserver.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

// The classic queue held a few dozen events; a busy worker posting faster than
// the main thread reads must not grow it without bound.
constexpr size_t kQueueCapacity = 64;

struct EventState {
    std::mutex lock;
    std::deque<EventRecord> queue;
    KeyMapByteArray keys{};
    Point mouse{0, 0};
    bool buttonDown = false;
};

EventState& State() {
    static EventState state;
    return state;
}

// Key 0x37 (55) is byte 6, bit 7. The range test comes first, so a code of 128 or more never
// indexes past the 16 bytes.
bool KeyHeld(const KeyMapByteArray& keys, UInt16 code) {
    return code < 128 && (keys[code >> 3] >> (code & 7)) & 1;
}

// Takes the map by reference and does not lock, so callers hold the state lock. Left and right
// keys give the same bit: the right Shift key sets shiftKey, not rightShiftKey.
UInt32 ModifiersOf(const KeyMapByteArray& keys) {
    struct KeyBit {
        UInt16 key;
        UInt32 modifier;
    };
    static constexpr KeyBit kModifierKeys[] = {
        {kVK_Command, cmdKey},     {kVK_Shift, shiftKey},     {kVK_RightShift, shiftKey},
        {kVK_CapsLock, alphaLock}, {kVK_Option, optionKey},   {kVK_RightOption, optionKey},
        {kVK_Control, controlKey}, {kVK_RightControl, controlKey},
    };
    UInt32 modifiers = 0;
    for (const KeyBit& k : kModifierKeys)
        if (KeyHeld(keys, k.key))
            modifiers |= k.modifier;
    return modifiers;
}

// Kind 23 has no bit of its own in a 16-bit mask, so high-level events are tested against their
// separate mask bit. Other kinds of 16 and above match no mask.
bool InMask(const EventRecord& e, EventMask mask) {
    if (e.what == kHighLevelEvent) return (mask & highLevelEventMask) != 0;
    return e.what < 16 && (mask >> e.what) & 1;
}

std::atomic<carbon_internal::HighLevelEventSource> sHighLevelSource{nullptr};
// Half a second unless a presenter knows the desktop's own.
std::atomic<UInt32> sDoubleClickTicks{30};

bool IsUserCancel(const EventRecord& e) {
    if (e.what != keyDown && e.what != autoKey)
        return false;
    UInt8 keyCode = UInt8((e.message & keyCodeMask) >> 8);
    UInt8 character = UInt8(e.message & charCodeMask);
    // The character test also lets in a key other than Escape that sends 27, as key 0x47 does in
    // the US layout.
    if (keyCode == kVK_Escape || character == 0x1B)
        return true;
    if (!(e.modifiers & cmdKey))
        return false;
    // The period is looked up through the layout, so a Command-period typed on
    // the period key counts even though Command changes the character sent.
    UInt16 translateCode = UInt16(((e.modifiers & ~cmdKey) & 0xFF00) | keyCode | 0x80);
    UInt32 state = 0;
    UInt32 translated = KeyTranslate(GetUSKeyboardLayout(), translateCode, &state);
    return character == '.' || (translated & 0xFF) == '.' || ((translated >> 16) & 0xFF) == '.';
}

// Fills a record with the first event of the mask; removes it when asked.
Boolean TakeEvent(EventMask mask, EventRecord* theEvent, bool remove) {
    EventState& s = State();
    std::unique_lock<std::mutex> guard(s.lock);
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!InMask(*it, mask))
            continue;
        if (theEvent)
            *theEvent = *it;
        if (remove)
            s.queue.erase(it);
        return true;
    }
    // Built under the lock, so the mouse and the keys in the null event belong to the same moment.
    EventRecord idle{nullEvent, 0, TickCount(), s.mouse, EventModifiers(ModifiersOf(s.keys) | btnState)};
    // The source is foreign code; if it called back into this queue with the lock held, it would
    // deadlock.
    guard.unlock();
    carbon_internal::HighLevelEventSource source = sHighLevelSource.load();
    EventRecord highLevel = idle;
    if ((mask & highLevelEventMask) && source && source(&highLevel, remove)) {
        // The source's message and position are kept, but kind, time and modifiers are set here
        // whatever it wrote.
        highLevel.what = kHighLevelEvent;
        highLevel.when = idle.when;
        highLevel.modifiers = idle.modifiers;
        if (theEvent)
            *theEvent = highLevel;
        return true;
    }
    if (theEvent)
        *theEvent = idle;
    return false;
}

} // namespace

// A full queue still answers noErr, because the oldest event makes room for the new one. The inner
// block releases the lock before the loop is woken.
OSErr PostEvent(EventKind eventNum, UInt32 eventMsg) {
    {
        EventState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.queue.size() >= kQueueCapacity)
            s.queue.pop_front();
        s.queue.push_back(
            EventRecord{eventNum, eventMsg, TickCount(), s.mouse, EventModifiers(ModifiersOf(s.keys) | btnState)});
    }
    carbon_internal::WakeEventLoop();
    return noErr;
}

Boolean Button() {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.buttonDown;
}

Boolean StillDown() {
    // Comes before the lock, so the observer can update the mouse or post events, and the test
    // below sees the result.
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->InputWanted();
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.buttonDown) return false;
    for (const EventRecord& e : s.queue)
        if (e.what == mouseDown || e.what == mouseUp) return false;
    return true;
}

// Only the first mouse-up is removed. If a mouse-down alone made StillDown false, the queue stays
// as it was.
Boolean WaitMouseUp() {
    if (StillDown()) return true;
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto up = std::find_if(s.queue.begin(), s.queue.end(), [](const EventRecord& e) { return e.what == mouseUp; });
    if (up != s.queue.end()) s.queue.erase(up);
    return false;
}

UInt32 GetDblTime() {
    return sDoubleClickTicks.load();
}

void GetGlobalMouse(Point* globalMouse) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    *globalMouse = s.mouse;
}

namespace carbon_internal {

// The source is stored before the wake, so a loop that wakes finds the new one. Null turns
// high-level events off.
void SetHighLevelEventSource(HighLevelEventSource source) {
    sHighLevelSource.store(source);
    WakeEventLoop();
}

// Unlike PostEvent, keeps the caller's position and modifiers; only the time is replaced.
void PostEventRecord(const EventRecord& event) {
    {
        EventState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.queue.size() >= kQueueCapacity)
            s.queue.pop_front();
        s.queue.push_back(event);
        s.queue.back().when = TickCount();
    }
    WakeEventLoop();
}

void SetDoubleClickTime(UInt32 ticks) { sDoubleClickTicks.store(ticks); }

void SetMousePosition(Point globalMouse) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mouse = globalMouse;
}

void SetMouseButton(bool down) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.buttonDown = down;
}

bool IsEventQueued(EventKind kind, UInt32 message) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    for (const EventRecord& e : s.queue)
        if (e.what == kind && e.message == message)
            return true;
    return false;
}

// Removes every match, not just the first, and leaves the others in order.
void RemoveQueuedEvents(EventKind kind, UInt32 message) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::erase_if(s.queue, [&](const EventRecord& e) { return e.what == kind && e.message == message; });
}

EventModifiers CurrentModifiers() {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return EventModifiers(ModifiersOf(s.keys) | btnState);
}

} // namespace carbon_internal

// The second look finds events queued during LetDisplayIn. A null event written by the first look
// is overwritten by the second.
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
    if (TakeEvent(eventMask, theEvent, true)) return true;
    carbon_internal::LetDisplayIn();
    return TakeEvent(eventMask, theEvent, true);
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
    // Compositing windows draw what waits to be drawn: a program that asks
    // for no event at all lets its views show their changes this way.
    carbon_internal::RunViewPass();
    return TakeEvent(eventMask, theEvent, false);
}

void FlushEvents(EventMask whichMask, EventMask stopMask) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.queue.begin();
    // The stop mask is tested first, so an event in both masks stays and ends the flush. With
    // key-down, mouse-down, key-down queued, flushing keyDownMask up to mDownMask removes only the
    // first. A stop mask of 0 lets the scan reach the end.
    while (it != s.queue.end() && !InMask(*it, stopMask)) {
        if (InMask(*it, whichMask))
            it = s.queue.erase(it);
        else
            ++it;
    }
}

Boolean CheckEventQueueForUserCancel() {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // IsUserCancel and the layout calls under it take no lock, so they can run while this one is
    // held.
    for (const EventRecord& e : s.queue)
        if (IsUserCancel(e))
            return true;
    return false;
}

void GetKeys(KeyMap theKeys) {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Copied byte by byte, so the key bits keep their places whatever the byte order of the UInt32
    // words.
    auto* bytes = reinterpret_cast<UInt8*>(theKeys);
    for (size_t i = 0; i < sizeof(KeyMapByteArray); ++i)
        bytes[i] = s.keys[i];
}

UInt32 GetCurrentKeyModifiers() {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return ModifiersOf(s.keys);
}

// Changes the map only; a key event has to be posted separately. Key 0x38 (56) sets bit 0 of byte
// 7, and codes past the map are ignored.
void KeyboardSetKeyDown(UInt16 virtualKeyCode, bool down) {
    if (virtualKeyCode >= 128)
        return;
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    UInt8 bit = UInt8(1 << (virtualKeyCode & 7));
    if (down)
        s.keys[virtualKeyCode >> 3] |= bit;
    else
        s.keys[virtualKeyCode >> 3] &= UInt8(~bit);
}

void KeyboardReleaseAllKeys() {
    EventState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    for (UInt8& b : s.keys)
        b = 0;
}

// transData must point to a KeyboardLayout, since the cast is unchecked; null gives 0. Keycode
// 0x022F splits into key 0x2F and modifier byte 0x02, which is '>'.
UInt32 KeyTranslate(const void* transData, UInt16 keycode, UInt32* state) {
    if (state)
        *state = 0;
    if (!transData)
        return 0;
    const auto* layout = static_cast<const KeyboardLayout*>(transData);
    return layout->Translate(UInt8(keycode & 0x7F), UInt8(keycode >> 8));
}

const void* GetUSKeyboardLayout() { return &KeyboardLayout::US(); }
