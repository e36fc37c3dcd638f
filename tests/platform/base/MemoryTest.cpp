#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Handles, GrowShrinkAndKeepContents) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, "abcd", 4);
    SetHandleSize(h, 100000);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 100000);
    EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
    SetHandleSize(h, 2);
    EXPECT_EQ(GetHandleSize(h), 2);
    DisposeHandle(h);
}

TEST(Handles, LockedBlockNeverMoves) {
    Handle h = NewHandle(16);
    HLock(h);
    char* before = *h;
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memLockedErr);
    EXPECT_EQ(*h, before);
    EXPECT_EQ(GetHandleSize(h), 16);
    SInt8 state = HGetState(h);
    HUnlock(h);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    HSetState(h, state);
    EXPECT_EQ(HGetState(h) & (1 << kHandleLockedBit), 1 << kHandleLockedBit);
    DisposeHandle(h);
}

namespace {
int sGrowZoneCalls = 0;
long FreeNothing(Size) {
    ++sGrowZoneCalls;
    return 0;
}
} // namespace

TEST(Handles, FailedAllocationAsksTheGrowZoneAndReportsMemFull) {
    SetGrowZone(FreeNothing);
    SetAllocationFailureThreshold(1000);
    EXPECT_EQ(NewHandle(5000), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(sGrowZoneCalls, 1);
    SetAllocationFailureThreshold(0);
    SetGrowZone(nullptr);
}

TEST(Handles, HandToHandAndAppending) {
    Handle h = NewHandle(3);
    std::memcpy(*h, "abc", 3);
    Handle copy = h;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(PtrAndHand("de", copy, 2), noErr);
    EXPECT_EQ(HandAndHand(h, copy), noErr);
    ASSERT_EQ(GetHandleSize(copy), 8);
    EXPECT_EQ(std::memcmp(*copy, "abcdeabc", 8), 0);
    EXPECT_EQ(Munger(copy, 0, "de", 2, "XYZ", 3), 6);
    EXPECT_EQ(std::memcmp(*copy, "abcXYZabc", 9), 0);
    DisposeHandle(copy);
    DisposeHandle(h);
}

TEST(Pointers, SizeIsRemembered) {
    Ptr p = NewPtrClear(40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 40);
    EXPECT_EQ(p[39], 0);
    DisposePtr(p);
}

namespace {
long ThrowingGrowZone(Size) { throw 42; }
} // namespace

TEST(Handles, ThrowingGrowZoneLeavesNoHandleMarkedAsGrowing) {
    Handle h = NewHandle(8);
    SetGrowZone(ThrowingGrowZone);
    SetAllocationFailureThreshold(1000);
    EXPECT_ANY_THROW(SetHandleSize(h, 5000));
    EXPECT_EQ(GZSaveHnd(), nullptr);
    EXPECT_ANY_THROW(NewHandle(5000));
    SetAllocationFailureThreshold(0);
    SetGrowZone(nullptr);
    EXPECT_EQ(GetHandleSize(h), 8);
    DisposeHandle(h);
}
