// Version numbers, the animated cursor and the spin-cursor scope.
#include "MessagesTestSupport.h"

#include "carbon/drawing/Cursors.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "tests/support/TestPaths.h"

namespace {

using namespace msgtest;

TEST(VersionStrToNum, PacksMajorMinorRevisionStageAndPrerelease) {
    struct Case {
        const char* text;
        UInt32 packed;
    };
    // The bytes are major, minor and revision sharing one byte, stage, and prerelease. Text
    // without a version gives a final 0, 0x00008000. In "10.4" the major is plain binary, 0A, and
    // the 4 sits in the upper half of the next byte. In "6.0d12" the prerelease is decimal coded,
    // 0x12, after stage 20. The letter ahead of "v2.3a1" is skipped.
    const Case cases[] = {
        {nullptr, 0x00008000}, {"", 0x00008000},       {"none", 0x00008000},
        {"7", 0x07008000},     {"5.1", 0x05108000},    {"5.1.2b3", 0x05126003},
        {"10.4", 0x0A408000},  {"6.0d12", 0x06002012}, {"v2.3a1", 0x02304001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionStrToNum(c.text), c.packed) << (c.text ? c.text : "null");
}

TEST(SmartCreateGuid, DiffersAtOnceAndIsNeverAllZero) {
    // Images made one right after the other, in the first tick of a run, must
    // still get identifiers of their own.
    const unsigned char zero[16] = {};
    unsigned char a[16] = {}, b[16] = {};
    // This clock is not advanced between the two calls, so the time alone cannot make the
    // identifiers differ.
    VirtualClock frozen;
    SetCurrentClock(&frozen);
    SmartCreateGuid(a);
    SmartCreateGuid(b);
    // The clock is a local of this test, so the global one is put back before it goes out of
    // scope.
    SetCurrentClock(nullptr);
    EXPECT_NE(std::memcmp(a, b, 16), 0);
    EXPECT_NE(std::memcmp(a, zero, 16), 0);
    // The upper half of byte 6 holds the version of a UUID.
    EXPECT_EQ(a[6] >> 4, 4);  // a random identifier
}

class CursorTest : public MessagesTest {
protected:
    // 'acur' id with one 'CURS' per frame, ids 1000 + i.
    void AddAcur(short id, short frames) {
        // Four header bytes with the count in the first two, then four bytes per frame with the
        // 'CURS' id in the first two. Four frames take 20 bytes, their ids at offsets 4, 8, 12 and
        // 16.
        std::vector<UInt8> bytes(4 + size_t(frames) * 4, 0);
        WriteBE16(bytes.data(), UInt16(frames));
        for (short i = 0; i < frames; ++i) {
            WriteBE16(&bytes[4 + size_t(i) * 4], UInt16(1000 + i));
            // 68 bytes is the size of a 'CURS': 32 of image, 32 of mask and 4 of hot spot. All are
            // filled with the frame's index, so that Order can tell the frames apart by their
            // first byte.
            resources.AddBytes('CURS', short(1000 + i), std::vector<UInt8>(68, UInt8(i)));
        }
        resources.AddBytes('acur', id, bytes);
    }
    // The frame order as 'CURS' numbers 1..n.
    static std::vector<int> Order(const CACurs& cursor) {
        std::vector<int> order;
        for (short i = 0; i < cursor.GetFrameCount(); ++i)
            order.push_back(int(reinterpret_cast<UInt8*>(*cursor.GetFrame(i))[0]) + 1);
        return order;
    }
};

TEST_F(CursorTest, PingPongRunsTheFramesBackDown) {
    AddAcur(128, 4);
    CACurs plain, pingPong;
    plain.IACurs(128, false);
    pingPong.IACurs(128, true);
    EXPECT_EQ(Order(plain), (std::vector<int>{1, 2, 3, 4}));
    // The way back leaves out both ends, so neither the 4 nor the 1 is shown twice in a row when
    // the cycle repeats: four frames become six.
    EXPECT_EQ(Order(pingPong), (std::vector<int>{1, 2, 3, 4, 3, 2}));
    EXPECT_EQ(pingPong.GetDelay(), 50);
}

TEST(BundleCursor, TheBusyCursorHasFourFrames) {
    short refNum = -1;
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &refNum), noErr);
    CACurs busy;
    busy.IACurs(128, false);
    // The file has to stay open until IACurs has loaded the cursors from it.
    CloseResFile(refNum);
    EXPECT_EQ(busy.GetFrameCount(), 4);
}

TEST_F(CursorTest, MissingFramesRaiseAndOneCursorDoesNotAnimate) {
    AddAcur(129, 1);
    CACurs single;
    single.IACurs(129, true);
    // With one cursor there is nothing to animate, so no frames are kept. StartSpinning still
    // shows the wait cursor, but IsSpinning stays false.
    EXPECT_EQ(single.GetFrameCount(), 0);
    single.StartSpinning(0);
    EXPECT_TRUE(WaitCursorShowing());
    EXPECT_FALSE(CACurs::IsSpinning());
    StopSpinning();
    EXPECT_FALSE(WaitCursorShowing());

    std::vector<UInt8> broken(8, 0);
    WriteBE16(broken.data(), 1);
    // This 'acur' promises a 'CURS' that was not added, while 131 below has no 'acur' at all.
    // Either gap has to raise.
    WriteBE16(&broken[4], 4321);
    resources.AddBytes('acur', 130, broken);
    CACurs missing;
    EXPECT_THROW(missing.IACurs(130, false), LException);
    EXPECT_THROW(missing.IACurs(131, false), LException);
}

TEST_F(CursorTest, SpinningShowsTheSystemWaitCursorOnceAndStops) {
    AddAcur(132, 3);
    CACurs cursor;
    cursor.IACurs(132, false);
    cursor.StartSpinning(0);
    EXPECT_TRUE(CACurs::IsSpinning());
    // The wait cursor need not be up when StartSpinning returns, so the test yields until it is.
    EXPECT_TRUE(YieldUntil([] { return WaitCursorShowing(); }));
    cursor.StartSpinning(0); // already installed: not restarted
    EXPECT_TRUE(CACurs::IsSpinning());
    CACurs::StopSpinning();
    EXPECT_FALSE(CACurs::IsSpinning());
    EXPECT_FALSE(WaitCursorShowing());
    EXPECT_EQ(CurrentCursor(), nullptr);
}

TEST_F(CursorTest, SpinCursorScopesWaitForTheirMinimum) {
    AddAcur(128, 2);
    CACurs cursor;
    cursor.IACurs(128, false);
    // StSpinCursor is not given a cursor and finds it through this global. It points at a local,
    // so it is cleared before the test returns.
    gACurs = &cursor;
    // The scope waits the rest of its minimum; without one it ends at once.
    for (unsigned long minimum : {6ul, 0ul}) {
        // Taken before the scope opens, so the difference below includes the whole minimum of 6
        // ticks.
        UInt32 start = TickCount();
        {
            StSpinCursor spin(minimum);
            EXPECT_TRUE(CACurs::IsSpinning());
        }
        EXPECT_FALSE(CACurs::IsSpinning());
        if (minimum) {
            EXPECT_GE(TickCount() - start, minimum);
        }
    }
    gACurs = nullptr;
}

} // namespace
