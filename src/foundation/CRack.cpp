#include "src/foundation/CRack.h"

TRackPtr<CRack> CRack::Dup() const { return TRackPtr<CRack>(new CRack); }

SInt32 CRack::AtomicAdd32(SInt32 delta, volatile SInt32* address) {
    SInt32 result = __atomic_add_fetch(address, delta, __ATOMIC_SEQ_CST);
    __atomic_thread_fence(__ATOMIC_SEQ_CST);
    return result;
}
