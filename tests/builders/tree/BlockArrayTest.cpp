/*
 * Checks an array of fixed-size items that is indexed from 1 and takes its storage in whole
 * blocks, whose item count is the second constructor argument. Fill appends the values 1 to count
 * and Items copies the content out in order, so a test can edit the array and compare the result
 * with a plain vector.
 */
#include "src/builders/CBBArray.h"

#include <gtest/gtest.h>

namespace {
std::vector<long> Items(const CBBArray& array) {
    std::vector<long> out;
    for (long i = 1; i <= array.GetNumItems(); ++i) {
        long value;
        array.GetArrayItem(&value, i);
        out.push_back(value);
    }
    return out;
}

// Starts again at 1 on each call: a second Fill appends a fresh run instead of continuing the
// first.
void Fill(CBBArray& array, long count) {
    for (long v = 1; v <= count; ++v) array.Add(&v);
}
} // namespace

TEST(BlockArray, GrowsAndShrinksByWholeBlocks) {
    CBBArray array(sizeof(long), 4);
    EXPECT_EQ(array.GetNumItems(), 0);
    EXPECT_EQ(array.GetCapacity(), 0);
    Fill(array, 1);
    EXPECT_EQ(array.GetCapacity(), 4);
    Fill(array, 8); // 9 items
    // 9 items need three blocks of 4, hence 12.
    EXPECT_EQ(array.GetCapacity(), 12);
    // Shrinks only once more than a whole block is free, one block at a time.
    while (array.GetNumItems() > 2) {
        array.DeleteItem(1);
        EXPECT_LE(array.GetCapacity() - array.GetNumItems(), 4 + 0);
        EXPECT_GE(array.GetCapacity(), array.GetNumItems());
    }
    EXPECT_EQ(array.GetCapacity(), 4);
}

TEST(BlockArray, InsertBeyondTheEndAppends) {
    CBBArray array(sizeof(long), 3);
    Fill(array, 2);
    long v = 99;
    // Index 10 is far past the 2 items; the value lands at 3 and leaves no gap.
    array.InsertAtIndex(&v, 10);
    EXPECT_EQ(Items(array), (std::vector<long>{1, 2, 99}));
    v = 50;
    array.InsertAtIndex(&v, 1);
    EXPECT_EQ(Items(array), (std::vector<long>{50, 1, 2, 99}));
}

TEST(BlockArray, MovesKeepTheOtherItemsInOrder) {
    struct Case {
        long from, to;
        std::vector<long> expected;
    } cases[] = {
        {2, 5, {1, 3, 4, 5, 2}},
        {5, 2, {1, 5, 2, 3, 4}},
        {3, 3, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        CBBArray array(sizeof(long), 2);
        Fill(array, 5);
        // The target is the index the item has afterwards: 2 to 5 turns 1 2 3 4 5 into 1 3 4 5 2.
        array.MoveItemToIndex(c.from, c.to);
        EXPECT_EQ(Items(array), c.expected) << c.from << " -> " << c.to;
    }
    CBBArray array(sizeof(long), 2);
    Fill(array, 3);
    array.Swap(1, 3);
    EXPECT_EQ(Items(array), (std::vector<long>{3, 2, 1}));
}

TEST(BlockArray, ResizeBelowTheCountCutsIt) {
    CBBArray array(sizeof(long), 4);
    Fill(array, 6);
    array.Resize(3);
    EXPECT_EQ(array.GetNumItems(), 3);
    EXPECT_EQ(Items(array), (std::vector<long>{1, 2, 3}));
}

TEST(BlockArray, LockedChangesDoNothing) {
    CBBArray array(sizeof(long), 4);
    Fill(array, 2);
    EXPECT_EQ(array.SetLockChanges(1), 0);
    long v = 7;
    array.Add(&v);
    array.DeleteItem(1);
    EXPECT_EQ(Items(array), (std::vector<long>{1, 2}));
}

TEST(BlockArray, FourByteItemsReadAsWords) {
    // Item size 4 is spelled out because a long may have eight bytes.
    CBBArray array(4, 4);
    UInt32 v = 0x11223344;
    array.Add(&v);
    UInt32 out = 0;
    array.GetArrayItem(&out, 1);
    EXPECT_EQ(out, 0x11223344u);
}
