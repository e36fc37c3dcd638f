// A shared queue of values of one type: Put wraps a copy of the value in an
// element, Get moves it out again, or answers the queue's default value when
// nothing arrived before the deadline. Queued elements belong to the queue.
// The untyped operations are closed: calling them throws LException(-1).
#pragma once

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"

#include <new>
#include <utility>

template <typename T> class TXSharedQueue : public LXSharedQueue {
public:
    using ValueFunction = void (*)(T& value, void* data);

    struct element : public LXLink {
        explicit element(const T& v) : value(v) {}
        T value;
    };

    explicit TXSharedQueue(const T& defaultValue = T()) : fDefault(defaultValue) {}
    ~TXSharedQueue() override { DeleteAll(); }

    virtual T Get(const LXTimeStamp& deadline) {
        element* item = static_cast<element*>(TakeNext(deadline));
        if (!item) return fDefault;
        T value(std::move(item->value));
        delete item;
        return value;
    }

    // A queue that cannot take the value throws -108.
    virtual void Put(const T& value) {
        element* item = new (std::nothrow) element(value);
        if (!item) LException::Throw(-108);
        Append(item);
    }

    virtual void ForEach(ValueFunction function, void* data) {
        Visit visit{function, data};
        VisitAll(&CallValueFunction, &visit);
    }

    LXLink* Next(const LXTimeStamp&) override { Refuse(); }
    void NextPut(LXLink*) override { Refuse(); }
    bool Remove(LXLink*) override { Refuse(); }
    void DoForEach(LinkFunction, void*) override { Refuse(); }

private:
    struct Visit {
        ValueFunction function;
        void* data;
    };

    static void CallValueFunction(LXLink* link, void* data) {
        auto* visit = static_cast<Visit*>(data);
        visit->function(static_cast<element*>(link)->value, visit->data);
    }

    [[noreturn]] static void Refuse() { LException::Throw(-1); }

    T fDefault;
};
