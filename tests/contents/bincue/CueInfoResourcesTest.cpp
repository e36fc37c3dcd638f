// An image's audio tracks as Sound Designer II resources, read back field by
// field.
#include "tests/contents/bincue/CueSheetFixture.h"

#include "base/Endian.h"
#include "base/MacMemory.h"

#include <memory>

namespace {

// Parses one mixed sheet and compares the bytes of the resources made from it with layouts written
// out by hand. Each test calls Parse first, because GetResource answers from the description that
// Parse fills, then takes the returned handle into an owner that disposes of it and reads
// big-endian fields at fixed offsets. Positions are in sample frames, 588 to a sector of 2352
// bytes.
struct HandleDeleter {
    void operator()(char** h) const { DisposeHandle(h); }
};
using OwnedHandle = std::unique_ptr<char*, HandleDeleter>;

// The pointer is borrowed from the handle, so the owner must outlive it and must not be null; the
// tests assert the handle first.
const UInt8* Bytes(const OwnedHandle& h) { return reinterpret_cast<const UInt8*>(*h.get()); }

// Reads a Pascal string: the first byte is the length and the text follows without a closing zero.
std::string Prefixed(const UInt8* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Two audio tracks, the second with 150 pregap sectors in the image, then a
// data track that the resources leave out.
const char* kMixedSheet = "FILE \"Mixed Disc.bin\"\n"
                          "TRACK 01 AUDIO\nTITLE \"A title longer than thirty-one characters\"\nINDEX 01 00:00:00\n"
                          "TRACK 02 AUDIO\nINDEX 00 00:20:00\nINDEX 01 00:22:00\n"
                          "TRACK 03 MODE1/2352\nINDEX 01 00:40:00\n";

} // namespace

TEST_F(CueSheetTest, RegionListHoldsOneRecordPerAudioTrack) {
    ASSERT_EQ(Parse(kMixedSheet, 3500 * 2352), noErr);
    OwnedHandle list(fCue.GetResource('ddRL', 1000));
    ASSERT_TRUE(list);
    // The header takes 2 + 4 * 4 = 18 bytes and a record 4 * 4 + 8 + 32 = 56, the last 32 being a
    // length byte and up to 31 characters.
    ASSERT_EQ(GetHandleSize(list.get()), 18 + 56 * 2);
    const UInt8* p = Bytes(list);
    EXPECT_EQ(ReadBE16(p), 1);
    EXPECT_EQ(ReadBE32(p + 2), 12u);
    EXPECT_EQ(ReadBE32(p + 6), 56u);
    EXPECT_EQ(ReadBE32(p + 10), 0u);
    EXPECT_EQ(ReadBE32(p + 14), 4u);
    // The regions overlap: track 2 begins at its INDEX 00 (20 s, sector 1500), while track 1 runs
    // on to track 2's INDEX 01 (22 s, sector 1650). Track 2 ends at sector 3000, where the data
    // track starts. A track without a title is named by its number.
    const struct {
        UInt32 number;
        UInt32 start;
        UInt32 end;
        const char* name;
    } want[] = {
        {1, 0, 1650 * 588, "A title longer than thirty-one c"},
        {2, 1500 * 588, 3000 * 588, "2 Audio Track"},
    };
    for (int k = 0; k < 2; ++k) {
        const UInt8* r = p + 18 + 56 * k;
        SCOPED_TRACE(k);
        EXPECT_EQ(ReadBE32(r), want[k].number);
        EXPECT_EQ(ReadBE32(r + 4), want[k].start);
        EXPECT_EQ(ReadBE32(r + 8), want[k].end);
        EXPECT_EQ(ReadBE32(r + 12), want[k].start);
        EXPECT_EQ(ReadBE64(r + 16), 0u);
        EXPECT_EQ(Prefixed(r + 24), std::string(want[k].name).substr(0, 31));
    }
}

TEST_F(CueSheetTest, MarkerListMarksEachAudioTrackStart) {
    ASSERT_EQ(Parse(kMixedSheet, 3500 * 2352), noErr);
    OwnedHandle list(fCue.GetResource('sdML', 1000));
    ASSERT_TRUE(list);
    // A marker takes 2 + 2 + 4 + 4 + 2 + 2 + 4 = 20 bytes before its 11 characters of text, hence
    // 31.
    ASSERT_EQ(GetHandleSize(list.get()), 8 + 31 * 2);
    const UInt8* p = Bytes(list);
    EXPECT_EQ(ReadBE16(p), 1);
    EXPECT_EQ(ReadBE32(p + 2), 0u);
    EXPECT_EQ(ReadBE16(p + 6), 2);
    // Markers stand at INDEX 01, so track 2 is marked at sector 1650 although its region begins at
    // 1500.
    const UInt32 positions[] = {0, 1650 * 588};
    for (int k = 0; k < 2; ++k) {
        const UInt8* r = p + 8 + 31 * k;
        SCOPED_TRACE(k);
        EXPECT_EQ(ReadBE16(r), 1);
        EXPECT_EQ(ReadBE16(r + 2), 1);
        EXPECT_EQ(ReadBE32(r + 4), positions[k]);
        EXPECT_EQ(ReadBE32(r + 8), 0u);
        EXPECT_EQ(ReadBE16(r + 12), 0x5F6E);
        EXPECT_EQ(ReadBE16(r + 14), k + 1);
        EXPECT_EQ(ReadBE32(r + 16), 11u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 20), 11), "Track Start");
    }
}

TEST_F(CueSheetTest, TheOtherSoundResourcesDescribeCDAudio) {
    ASSERT_EQ(Parse(kMixedSheet, 3500 * 2352), noErr);
    // The literals are split after the length byte because a hex escape would swallow the digits
    // behind it, and lengths are given where zero bytes occur. 'KAat' holds the name from the FILE
    // line without its extension, not that of the image opened, which is disc.bin. 'KAit' exists
    // for the data track 3 too, but not for 0 or 4.
    const struct {
        UInt32 type;
        short id;
        std::string bytes; // empty: no resource
    } cases[] = {
        {'STR ', 1000, std::string("\x01" "2", 2)},
        {'STR ', 1001, std::string("\x05" "44100", 6)},
        {'STR ', 1002, std::string("\x01" "2", 2)},
        {'STR ', 1003, ""},
        {'KAat', 0, std::string("\x0A" "Mixed Disc", 11)},
        {'KAid', 0, std::string(14, '\0')},
        {'KAit', 1, std::string("\0\1", 2) + std::string(14, '\0')},
        {'KAit', 3, std::string("\0\1", 2) + std::string(14, '\0')},
        {'KAit', 4, ""},
        {'KAit', 0, ""},
        {'ddRL', 1001, ""},
        {'sdML', 0, ""},
        {'snd ', 1000, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        OwnedHandle h(fCue.GetResource(c.type, c.id));
        if (c.bytes.empty()) {
            EXPECT_FALSE(h);
            continue;
        }
        ASSERT_TRUE(h);
        EXPECT_EQ(std::string(*h.get(), GetHandleSize(h.get())), c.bytes);
    }
}
