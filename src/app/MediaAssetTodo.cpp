/*
 * Builds the list of waiting entries and matches them by asset address and kind; a mismatch always
 * gives 1, so the result cannot sort.
 */
#include "src/app/MediaAssetTodo.h"

#include "src/foundation/collections/CArray.h"

namespace {

constexpr short kGrowBy = 3;

} // namespace

int CompareMediaAssetTodoEntries(void* item, void* element) {
    const auto* a = static_cast<const MediaAssetTodoEntry*>(item);
    const auto* b = static_cast<const MediaAssetTodoEntry*>(element);
    return a->asset == b->asset && a->kind == b->kind ? 0 : 1;
}

CArray* NewMediaAssetTodoList() { return new CArray(sizeof(MediaAssetTodoEntry), kGrowBy); }
