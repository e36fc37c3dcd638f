/*
 * Joins several stores into one address range: InsertMember adds a store's length to the total,
 * and Walk splits a request into one transfer for each member it touches. A member's use count is
 * raised while an array holds it, which bars length changes.
 */
#include "src/assets/dv/FWDV_StoreArray.h"

#include <algorithm>

FWDV_StoreArray::FWDV_StoreArray(const FWDV_StoreArray& other) : FWDV_Store(other), fMembers(other.fMembers) {
    // The copy shares the members, so it counts as a further holder; the destructor gives that
    // count back.
    for (auto& member : fMembers) ++member->fUseCount;
}

FWDV_StoreArray::~FWDV_StoreArray() {
    for (auto& member : fMembers) --member->fUseCount;
}

TRackPtr<CRack> FWDV_StoreArray::Dup() const { return TRackPtr<CRack>(new FWDV_StoreArray(*this)); }

bool FWDV_StoreArray::InsertMember(const TRackPtr<FWDV_Store>& member, int index) {
    if (!member || index < 0 || index > fMemberCount) return false;
    fMembers.insert(fMembers.begin() + index, member);
    ++fMemberCount;
    ++member->fUseCount;
    fLength += member->GetLength();
    return true;
}

const FWDV_Store* FWDV_StoreArray::GetMember(int index) const {
    return index >= 0 && index < fMemberCount ? fMembers[size_t(index)].get() : nullptr;
}

FWDV_Store* FWDV_StoreArray::GetMember(int index) {
    return index >= 0 && index < fMemberCount ? fMembers[size_t(index)].get() : nullptr;
}

// Reading 40 bytes at 80 from members of 100 and 50 bytes gives transfers (80, 0, 20) and (0, 20,
// 20): place in the member, place in the buffer, count. The first failure ends the walk, and what
// was moved before it stays moved.
template <typename Transfer>
int FWDV_StoreArray::Walk(const Int64& offset, const Int64& length, bool reading, Transfer transfer) {
    const Int64 end = offset + length;
    Int64 start = 0;
    for (auto& member : fMembers) {
        if (reading ? end <= start : end < start) break;
        const Int64 memberEnd = start + member->GetLength();
        const Int64 from = std::max(offset, start), to = std::min(end, memberEnd);
        if (from < to)
            if (int code = transfer(*member, from - start, from - offset, to - from)) return code;
        start = memberEnd;
    }
    return 0;
}

int FWDV_StoreArray::DoRead(void* buffer, const Int64& offset, const Int64& length) {
    auto* bytes = static_cast<char*>(buffer);
    return Walk(offset, length, true, [bytes](FWDV_Store& member, Int64 at, Int64 into, Int64 count) {
        return member.Read(bytes + into.Value(), at, count);
    });
}

int FWDV_StoreArray::DoWrite(const void* buffer, const Int64& offset, const Int64& length) {
    const auto* bytes = static_cast<const char*>(buffer);
    return Walk(offset, length, false, [bytes](FWDV_Store& member, Int64 at, Int64 into, Int64 count) {
        // The count ends within the member, so this write does not try to grow it.
        return member.Write(bytes + into.Value(), at, count);
    });
}
