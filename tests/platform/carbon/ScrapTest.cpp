/*
 * Tests of the scrap, a shared store of typed byte flavours, worked both through scrap references
 * and through the older calls such as PutScrap and GetScrap. The scrap outlives a test, so the
 * fixture clears it before and after each one; a flavour left behind would make the next put of
 * its type a duplicate. Put always goes through a freshly fetched reference, while Read takes the
 * reference from its caller, since a clear makes earlier references invalid.
 */
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/scrap/Scrap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ScrapTest : public ::testing::Test {
protected:
    void SetUp() override { ClearCurrentScrap(); }
    void TearDown() override { ClearCurrentScrap(); }

    static ScrapRef Current() {
        ScrapRef scrap = nullptr;
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        return scrap;
    }
    static OSStatus Put(ScrapFlavorType type, const std::string& bytes, ScrapFlavorFlags flags = 0) {
        return PutScrapFlavor(Current(), type, flags, Size(bytes.size()), bytes.data());
    }
    // The count goes in as the room and comes back as the number of bytes copied, and the string
    // is cut to it: "hello" read into 64 bytes comes back as 5 characters. The marker "<missing>"
    // keeps a flavour that is absent apart from one that is present but empty, which reads as "".
    static std::string Read(ScrapRef scrap, ScrapFlavorType type, Size room = 64) {
        std::string out(size_t(room), '\0');
        Size count = room;
        if (GetScrapFlavorData(scrap, type, &count, out.data()) != noErr) return "<missing>";
        out.resize(size_t(count));
        return out;
    }
};

TEST_F(ScrapTest, FlavoursKeepTheirBytesAndFlagsAndAMissingOneAnswersNotFound) {
    ASSERT_EQ(Put('TEXT', "hello"), noErr);
    // The length is given because the data starts with a zero byte: built from the literal alone,
    // the string would be empty.
    ASSERT_EQ(Put('styl', std::string("\0\1\0\0", 4), kScrapFlavorMaskSenderOnly), noErr);
    ASSERT_EQ(Put('PICT', ""), noErr);
    ScrapRef scrap = Current();

    struct Case {
        ScrapFlavorType type;
        OSStatus status;
        Size size;
        ScrapFlavorFlags flags;
        std::string data;
    } cases[] = {
        {'TEXT', noErr, 5, kScrapFlavorMaskNone, "hello"},
        {'styl', noErr, 4, kScrapFlavorMaskSenderOnly, std::string("\0\1\0\0", 4)},
        {'PICT', noErr, 0, kScrapFlavorMaskNone, ""},
        {'utxt', -102, 0, 0, "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // Starts at -1 so that the 0 expected for the absent 'utxt' must have been written by the
        // call, even though it answers an error.
        Size size = -1;
        EXPECT_EQ(GetScrapFlavorSize(scrap, c.type, &size), c.status);
        EXPECT_EQ(size, c.size);
        ScrapFlavorFlags flags = 0;
        EXPECT_EQ(GetScrapFlavorFlags(scrap, c.type, &flags), c.status);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(Read(scrap, c.type), c.data);
    }
}

TEST_F(ScrapTest, ReadingIntoLessRoomCopiesTheStartOnly) {
    ASSERT_EQ(Put('TEXT', "abcdef"), noErr);
    // A short read still succeeds: room for 3 of the 6 bytes gives "abc", and no room at all gives
    // an empty string, not an error.
    EXPECT_EQ(Read(Current(), 'TEXT', 3), "abc");
    EXPECT_EQ(Read(Current(), 'TEXT', 0), "");
}

TEST_F(ScrapTest, AFlavourIsPutOnceUntilTheScrapIsCleared) {
    ASSERT_EQ(Put('TEXT', "first"), noErr);
    EXPECT_EQ(Put('TEXT', "second"), duplicateScrapFlavorErr);
    EXPECT_EQ(Read(Current(), 'TEXT'), "first");
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    EXPECT_EQ(Put('TEXT', "second"), noErr);
    EXPECT_EQ(Read(Current(), 'TEXT'), "second");
}

TEST_F(ScrapTest, AReferenceTakenBeforeAClearIsRefused) {
    ASSERT_EQ(Put('TEXT', "old"), noErr);
    ScrapRef old = Current();
    ASSERT_EQ(ClearCurrentScrap(), noErr);

    Size size = 0;
    UInt32 count = 0;
    ScrapFlavorFlags flags = 0;
    ScrapFlavorInfo info[1];
    EXPECT_EQ(GetScrapFlavorSize(old, 'TEXT', &size), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorFlags(old, 'TEXT', &flags), badScrapRefErr);
    EXPECT_EQ(GetScrapFlavorCount(old, &count), badScrapRefErr);
    // The count is also the room offered, so it is set to 1 here; the refusal then cannot come
    // from a list without room.
    count = 1;
    EXPECT_EQ(GetScrapFlavorInfoList(old, &count, info), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(old, 'TEXT', 0, 3, "new"), badScrapRefErr);
    // The clear made a new reference, and the put through the old one must not have reached the
    // new scrap, which still holds no flavour.
    EXPECT_NE(Current(), old);
    EXPECT_EQ(GetScrapFlavorCount(Current(), &count), noErr);
    EXPECT_EQ(count, 0u);
}

TEST_F(ScrapTest, TheFlavourListKeepsTheOrderOfPuttingAndFillsOnlyTheRoomGiven) {
    for (ScrapFlavorType type : {'utxt', 'TEXT', 'styl'}) ASSERT_EQ(Put(type, "x"), noErr);
    UInt32 count = 0;
    ASSERT_EQ(GetScrapFlavorCount(Current(), &count), noErr);
    EXPECT_EQ(count, 3u);

    ScrapFlavorInfo info[3] = {};
    // The array has three entries but the call is told of two. The third was zeroed by the
    // initialiser and must still be zero afterwards.
    count = 2;
    ASSERT_EQ(GetScrapFlavorInfoList(Current(), &count, info), noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(info[0].flavorType, ScrapFlavorType('utxt'));
    EXPECT_EQ(info[1].flavorType, ScrapFlavorType('TEXT'));
    EXPECT_EQ(info[2].flavorType, 0u);
}

TEST_F(ScrapTest, MalformedPutsAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        ScrapFlavorType type;
        ScrapFlavorFlags flags;
        Size size;
        const void* data;
        OSStatus status;
    } cases[] = {
        {"no type", 0, 0, 1, "x", illegalScrapFlavorTypeErr},
        {"unknown flag", 'TEXT', 0x100, 1, "x", illegalScrapFlavorFlagsErr},
        {"negative size", 'TEXT', 0, -1, "x", illegalScrapFlavorSizeErr},
        {"bytes promised but none given", 'TEXT', 0, 4, nullptr, illegalScrapFlavorSizeErr},
    };
    // Only the difference matters, since the clear in SetUp has already moved the count. Refused
    // puts must leave it where it was.
    UInt32 changes = ScrapChangeCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PutScrapFlavor(Current(), c.type, c.flags, c.size, c.data), c.status);
    }
    UInt32 count = 9;
    EXPECT_EQ(GetScrapFlavorCount(Current(), &count), noErr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ScrapChangeCount(), changes);
}

// The listener lambda captures nothing, so its tally lives outside the test; it is reset at the
// start because it survives a repeated run.
UInt32 gListenerCalls = 0;

TEST_F(ScrapTest, TheChangeCountAndTheListenerMoveWithEveryClearAndPutButNotWithReads) {
    gListenerCalls = 0;
    SetScrapChangeListener([] { ++gListenerCalls; });
    // The listener is set after the clear in SetUp, so its tally starts from 0 while the change
    // count starts from wherever earlier clears and puts left it.
    UInt32 start = ScrapChangeCount();
    ASSERT_EQ(Put('TEXT', "a"), noErr);
    EXPECT_EQ(ScrapChangeCount(), start + 1);
    Read(Current(), 'TEXT');
    EXPECT_EQ(Put('TEXT', "b"), duplicateScrapFlavorErr);
    EXPECT_EQ(ScrapChangeCount(), start + 1);
    EXPECT_EQ(gListenerCalls, 1u);
    ClearCurrentScrap();
    EXPECT_EQ(ScrapChangeCount(), start + 2);
    EXPECT_EQ(gListenerCalls, 2u);
    // Taken out before the test ends, as a listener left in place would go on counting the clears
    // and puts of later tests.
    SetScrapChangeListener(nullptr);
    ClearCurrentScrap();
    EXPECT_EQ(gListenerCalls, 2u);
}

TEST_F(ScrapTest, TheClassicCallsWorkOnTheCurrentScrap) {
    ASSERT_EQ(ZeroScrap(), noErr);
    ASSERT_EQ(LoadScrap(), noErr);
    ASSERT_EQ(PutScrap(4, 'TEXT', "text"), noErr);
    EXPECT_EQ(PutScrap(4, 'TEXT', "more"), duplicateScrapFlavorErr);
    EXPECT_EQ(Read(Current(), 'TEXT'), "text");

    SInt32 offset = -1;
    // Without a handle the call only answers the length, 4 for "text". With a handle it also
    // resizes it, here from 1 byte to 4, and fills it. When the type is absent, the handle keeps
    // its size.
    EXPECT_EQ(GetScrap(nullptr, 'TEXT', &offset), 4);
    EXPECT_EQ(offset, 0);
    Handle h = NewHandle(1);
    EXPECT_EQ(GetScrap(h, 'TEXT', &offset), 4);
    ASSERT_EQ(GetHandleSize(h), 4);
    EXPECT_EQ(std::memcmp(*h, "text", 4), 0);
    EXPECT_EQ(GetScrap(h, 'PICT', &offset), noTypeErr);
    EXPECT_EQ(GetHandleSize(h), 4);
    DisposeHandle(h);
    EXPECT_EQ(UnloadScrap(), noErr);

    ASSERT_EQ(ZeroScrap(), noErr);
    EXPECT_EQ(GetScrap(nullptr, 'TEXT', &offset), noTypeErr);
}

} // namespace
