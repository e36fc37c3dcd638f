/*
 * Creates reference-counted events that carry named, typed parameters as raw bytes. Setting a
 * parameter copies the caller's bytes in; getting one copies them out, unchanged if the type
 * matches or a wild card is asked for, and otherwise through a conversion between the two kinds of
 * geometry. A new event has one reference, which belongs to its creator, and the last release
 * deletes it with its parameters. Only the count is atomic: threads that share an event must order
 * their use of its parameters themselves.
 */
#include "carbon/events/CarbonEvents.h"

#include "base/Clock.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// The Apple Event Manager's code for a value that cannot be given in the type asked.
constexpr OSStatus kCoercionFailed = -1700;

struct EventParameter {
    EventParamName name;
    EventParamType type;
    std::vector<UInt8> data;
};

// Points and rectangles are asked for in either geometry: QuickDraw's
// 16-bit integers (top, left, bottom, right; v, h) or the view system's
// floats (x, y, width, height); floats are truncated towards zero.
struct FloatRect {
    float x, y, width, height;
};
struct FloatPoint {
    float x, y;
};

// Each conversion also demands the exact stored size, and a mismatch fails like an unknown pair of
// types. The outputs are written only after a conversion has succeeded.
OSStatus CoerceGeometry(const EventParameter& p, EventParamType desired, EventParamType* actualType,
                        ByteCount bufferSize, ByteCount* actualSize, void* outData) {
    std::vector<UInt8> converted;
    if (p.type == 'hirc' && desired == typeQDRectangle && p.data.size() == sizeof(FloatRect)) {
        FloatRect r;
        // The stored bytes are copied into a real structure, since a byte buffer may not simply be
        // read as one.
        std::memcpy(&r, p.data.data(), sizeof r);
        // The far edges are added up first and truncated afterwards: x = 10.6 with width 5.6 gives
        // left 10 and right 16, a width of 6 and not 5.
        Rect q{SInt16(r.y), SInt16(r.x), SInt16(r.y + r.height), SInt16(r.x + r.width)};
        converted.assign(reinterpret_cast<UInt8*>(&q), reinterpret_cast<UInt8*>(&q) + sizeof q);
    } else if (p.type == typeQDRectangle && desired == 'hirc' && p.data.size() == sizeof(Rect)) {
        Rect q;
        std::memcpy(&q, p.data.data(), sizeof q);
        FloatRect r{float(q.left), float(q.top), float(q.right - q.left), float(q.bottom - q.top)};
        converted.assign(reinterpret_cast<UInt8*>(&r), reinterpret_cast<UInt8*>(&r) + sizeof r);
    } else if (p.type == 'hipt' && desired == typeQDPoint && p.data.size() == sizeof(FloatPoint)) {
        FloatPoint f;
        std::memcpy(&f, p.data.data(), sizeof f);
        Point q{SInt16(f.y), SInt16(f.x)};
        converted.assign(reinterpret_cast<UInt8*>(&q), reinterpret_cast<UInt8*>(&q) + sizeof q);
    } else if (p.type == typeQDPoint && desired == 'hipt' && p.data.size() == sizeof(Point)) {
        Point q;
        std::memcpy(&q, p.data.data(), sizeof q);
        FloatPoint f{float(q.h), float(q.v)};
        converted.assign(reinterpret_cast<UInt8*>(&f), reinterpret_cast<UInt8*>(&f) + sizeof f);
    } else {
        return kCoercionFailed;
    }
    if (actualType)
        *actualType = desired;
    // The full size is reported even if the buffer is smaller and receives only the first bytes. A
    // caller can pass a null outData to learn the size first.
    if (actualSize)
        *actualSize = converted.size();
    if (outData)
        std::memcpy(outData, converted.data(), std::min<size_t>(bufferSize, converted.size()));
    return noErr;
}

} // namespace

struct OpaqueEventRef {
    std::atomic<long> retainCount{1};
    UInt32 eventClass = 0;
    UInt32 kind = 0;
    EventTime when = 0;
    EventAttributes attributes = 0;
    std::vector<EventParameter> parameters;

    // The pointer leads into the vector, so adding a parameter can make it invalid. Names stay
    // unique because SetEventParameter replaces an entry it finds.
    EventParameter* Find(EventParamName name) {
        for (EventParameter& p : parameters)
            if (p.name == name)
                return &p;
        return nullptr;
    }
};

// Nanoseconds become seconds: 1,500,000,000 gives 1.5.
EventTime GetCurrentEventTime() { return EventTime(CurrentClock().MonotonicNanos()) / 1e9; }

OSStatus CreateEvent(CFAllocatorRef, UInt32 classID, UInt32 kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent) {
    if (!outEvent)
        return paramErr;
    auto* event = new OpaqueEventRef;
    event->eventClass = classID;
    event->kind = kind;
    event->when = when;
    event->attributes = flags;
    *outEvent = event;
    return noErr;
}

EventRef RetainEvent(EventRef event) {
    if (event)
        event->retainCount.fetch_add(1, std::memory_order_relaxed);
    return event;
}

void ReleaseEvent(EventRef event) {
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The acquire
    // and release ordering makes what other threads did before their releases visible before the
    // delete.
    if (event && event->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete event;
}

ItemCount GetEventRetainCount(EventRef event) {
    return event ? ItemCount(event->retainCount.load(std::memory_order_relaxed)) : 0;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }

UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }

EventTime GetEventTime(EventRef event) { return event ? event->when : 0; }

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data) {
    // Null data is accepted with size 0 and stores an empty parameter.
    if (!event || (size > 0 && !data))
        return paramErr;
    const auto* bytes = static_cast<const UInt8*>(data);
    // The copy is made before the old value is replaced, so data may even point into the parameter
    // being set.
    std::vector<UInt8> copy(bytes, bytes + size);
    if (EventParameter* p = event->Find(name)) {
        p->type = type;
        p->data = std::move(copy);
    } else {
        event->parameters.push_back(EventParameter{name, type, std::move(copy)});
    }
    return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, ByteCount bufferSize, ByteCount* actualSize,
                           void* outData) {
    if (!event)
        return paramErr;
    EventParameter* p = event->Find(name);
    if (!p)
        return eventParameterNotFoundErr;
    // With the wild card the bytes come back as stored, and actualType is how the caller learns
    // what they are.
    if (desiredType != typeWildCard && desiredType != p->type)
        return CoerceGeometry(*p, desiredType, actualType, bufferSize, actualSize, outData);
    if (actualType)
        *actualType = p->type;
    if (actualSize)
        *actualSize = p->data.size();
    if (outData)
        std::memcpy(outData, p->data.data(), std::min<size_t>(bufferSize, p->data.size()));
    return noErr;
}
