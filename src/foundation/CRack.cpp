#include "src/foundation/CRack.h"

TRackPtr<CRack> CRack::Dup() const { return TRackPtr<CRack>(new CRack); }

SInt32 CRack::AtomicAdd32(SInt32 delta, volatile SInt32* address) {
    // A sequentially consistent read-modify-write is itself a full barrier.
    return __atomic_add_fetch(address, delta, __ATOMIC_SEQ_CST);
}
