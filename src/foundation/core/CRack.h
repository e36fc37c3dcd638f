// The base of objects that several threads share without a single owner: the
// object carries its own reference count, held through TRackPtr pointers. The
// count changes atomically, so pointers may be copied and dropped on any
// thread; the thread that drops the last one deletes the object.
#pragma once

#include "base/MacTypes.h"

template <typename T> class TRackPtr;

class CRack {
public:
    CRack() = default;
    // A copy is a new object: it starts with no references of its own.
    CRack(const CRack&) {}
    CRack& operator=(const CRack&) { return *this; }

    // A new object holding one reference: the base makes a fresh, empty
    // CRack; classes answer a copy of themselves.
    virtual TRackPtr<CRack> Dup() const;
    virtual ~CRack() = default;
    // Called when the last reference goes.
    virtual void Delete() { delete this; }

    // Adds delta to the count at the address and answers the new value, with
    // a full barrier after the store.
    static SInt32 AtomicAdd32(SInt32 delta, volatile SInt32* address);

private:
    template <typename T> friend class TRackPtr;

    volatile SInt32 fCount = 0;
};

#include "src/foundation/core/TRackPtr.h"
