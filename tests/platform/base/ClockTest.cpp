#include "base/Clock.h"
#include "base/Endian.h"
#include "base/Gestalt.h"

#include <gtest/gtest.h>

TEST(Clock, VirtualClockDrivesTicksAndDelay) {
    VirtualClock clock(1000LL * 1000000000LL);
    SetCurrentClock(&clock);
    EXPECT_EQ(TickCount(), 0u);
    unsigned long final = 0;
    Delay(90, &final);
    EXPECT_EQ(final, 90u);
    EXPECT_EQ(MicrosecondsNow(), 1500000u);
    for (int i = 0; i < 3; ++i) {
        Delay(1, &final);
        EXPECT_EQ(final, 91u + unsigned(i)) << "one tick's delay reaches the next tick";
    }
    clock.Advance(5000000); // part way into a tick
    Delay(1, &final);
    EXPECT_EQ(final, 94u);
    SetCurrentClock(nullptr);
}

TEST(Gestalt, AnswersAsOneFixedPlatform) {
    SInt32 v = 0;
    ASSERT_EQ(Gestalt(gestaltSystemVersion, &v), noErr);
    EXPECT_EQ(v, 0x1049);
    ASSERT_EQ(Gestalt(gestaltFSAttr, &v), noErr);
    EXPECT_TRUE(v & (1 << gestaltHasHFSPlusAPIs));
    EXPECT_EQ(Gestalt('zzzz', &v), -5551);
}

TEST(Endian, BigEndianFieldsRoundTrip) {
    UInt8 buf[8];
    WriteBE32(buf, 0x11223344);
    EXPECT_EQ(buf[0], 0x11);
    EXPECT_EQ(ReadBE32(buf), 0x11223344u);
    WriteLE16(buf, 0xABCD);
    EXPECT_EQ(buf[0], 0xCD);
    WriteBE64(buf, 0x0102030405060708ULL);
    EXPECT_EQ(ReadBE64(buf), 0x0102030405060708ULL);
}
