// The document's to-do list of media assets: entries keep the whole asset
// pointer and kind, and the search finds only the same asset and kind.
#include "src/app/MediaAssetTodo.h"

#include "src/foundation/collections/CArray.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

KavorMediaAsset* Asset(uintptr_t n) { return reinterpret_cast<KavorMediaAsset*>(n); }

struct CompareCase {
    MediaAssetTodoEntry a, b;
    int expected;
};

TEST(MediaAssetTodo, EntriesAreEqualOnlyInBothAssetAndKind) {
    using E = MediaAssetTodoEntry;
    const CompareCase cases[] = {
        {{Asset(0x10), E::kAppeared}, {Asset(0x10), E::kAppeared}, 0},
        {{Asset(0x10), E::kAppeared}, {Asset(0x10), E::kDisappeared}, 1},
        {{Asset(0x10), E::kAppeared}, {Asset(0x20), E::kAppeared}, 1},
        {{Asset(0x20), E::kDisappeared}, {Asset(0x10), E::kAppeared}, 1},
    };
    for (CompareCase c : cases) EXPECT_EQ(CompareMediaAssetTodoEntries(&c.a, &c.b), c.expected);
}

TEST(MediaAssetTodo, TheListKeepsWholePointersAndFindsAPendingAppearance) {
    std::unique_ptr<CArray> list(NewMediaAssetTodoList());
    // Pointers that differ only in their high half must stay apart.
    KavorMediaAsset* high = Asset(uintptr_t(0x7f0000000010));
    KavorMediaAsset* low = Asset(uintptr_t(0x10));
    MediaAssetTodoEntry entries[] = {
        {low, MediaAssetTodoEntry::kAppeared},
        {high, MediaAssetTodoEntry::kDisappeared},
        {high, MediaAssetTodoEntry::kAppeared},
    };
    for (MediaAssetTodoEntry& e : entries) list->Add(&e);
    ASSERT_EQ(list->GetNumItems(), 3);
    MediaAssetTodoEntry back{};
    list->GetArrayItem(&back, 2);
    EXPECT_EQ(back.asset, high);
    EXPECT_EQ(back.kind, MediaAssetTodoEntry::kDisappeared);
    MediaAssetTodoEntry wanted{high, MediaAssetTodoEntry::kAppeared};
    EXPECT_EQ(list->Search(&wanted, CompareMediaAssetTodoEntries), 3);
    MediaAssetTodoEntry absent{Asset(0x30), MediaAssetTodoEntry::kAppeared};
    EXPECT_EQ(list->Search(&absent, CompareMediaAssetTodoEntries), -1);
}

} // namespace
