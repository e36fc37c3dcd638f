#include "src/builders/ArrayStorage.h"

#include "src/foundation/core/Fail.h"

#include <algorithm>
#include <cstdlib>

namespace {
// malloc(0) may give null; one byte keeps "no block" meaning failure only.
size_t BlockBytes(long size) { return size > 0 ? size_t(size) : 1; }
} // namespace

ArrayStorage::ArrayStorage(long size)
    : fStorage(static_cast<UInt8*>(std::malloc(BlockBytes(size)))), fReserved(BlockBytes(size)) {
    if (!fStorage) Fail(kNilObjectErr);
}

ArrayStorage::~ArrayStorage() { std::free(fStorage); }

void ArrayStorage::Resize(long size) {
    size_t wanted = BlockBytes(size);
    // Within the reserve nothing moves; a block that shrank to a quarter of
    // its reserve gives the rest back.
    if (wanted <= fReserved && wanted >= fReserved / 4) return;
    size_t reserve = wanted > fReserved ? std::max(wanted, fReserved + fReserved / 2) : wanted;
    auto* moved = static_cast<UInt8*>(std::realloc(fStorage, reserve));
    if (!moved) Fail(kNilObjectErr);
    fStorage = moved;
    fReserved = reserve;
}

void ArrayStorage::Fit(long size) {
    size_t wanted = BlockBytes(size);
    if (wanted == fReserved) return;
    auto* moved = static_cast<UInt8*>(std::realloc(fStorage, wanted));
    if (!moved) Fail(kNilObjectErr);
    fStorage = moved;
    fReserved = wanted;
}
