#include "src/foundation/core/CRack.h"

#include "src/foundation/core/LException.h"

#include <new>

TRackPtr<CRack> CRack::Dup() const {
    CRack* copy = new (std::nothrow) CRack;
    if (!copy) LException::Throw(-108);
    return TRackPtr<CRack>(copy);
}

SInt32 CRack::AtomicAdd32(SInt32 delta, volatile SInt32* address) {
    // A sequentially consistent read-modify-write is itself a full barrier.
    return __atomic_add_fetch(address, delta, __ATOMIC_SEQ_CST);
}
