#include "src/builders/ArrayStorage.h"

#include "src/foundation/core/Fail.h"

#include <cstdlib>

namespace {
// malloc(0) may give null; one byte keeps "no block" meaning failure only.
size_t BlockBytes(long size) { return size > 0 ? size_t(size) : 1; }
} // namespace

ArrayStorage::ArrayStorage(long size) : fStorage(static_cast<UInt8*>(std::malloc(BlockBytes(size)))) {
    if (!fStorage) Fail(kNilObjectErr);
}

ArrayStorage::~ArrayStorage() { std::free(fStorage); }

void ArrayStorage::Resize(long size) {
    auto* moved = static_cast<UInt8*>(std::realloc(fStorage, BlockBytes(size)));
    if (!moved) Fail(kNilObjectErr);
    fStorage = moved;
}
