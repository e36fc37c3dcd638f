// The cue sheet a disc-at-once write sends, entry by entry.
#include "src/recording/mmc/CMMCDrive.h"
#include "tests/disc/DiscTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using Entry = std::array<UInt8, 8>;

// Builds cue sheets for small discs and compares each eight-byte entry with one worked out by
// hand. Sheet has the drive fill a buffer through DAOPrepareTOC and cuts the returned length into
// entries, while Text makes the entries that carry characters. The second test needs a drive with
// indexing switched on and a content with fixed marks, so that indexes above 1 appear. An entry
// ends in minute, second and frame, 75 frames to the second.
class IndexingDrive : public CMMCDrive {
public:
    IndexingDrive() {
        fCanWriteDAO = true;
        fDAOFeatures.audioIndexing = true;
    }
};

class MarkedAudio : public TestAudioContent {
public:
    MarkedAudio(long sectors, std::vector<unsigned long> marks) : TestAudioContent(sectors), fMarks(marks) {}
    short GetMarkers(short, unsigned long* markers) override {
        for (size_t i = 0; i < fMarks.size(); ++i)
            if (markers) markers[i] = fMarks[i];
        return short(fMarks.size());
    }
    std::vector<unsigned long> fMarks;
};

std::vector<Entry> Sheet(CMMCDrive& drive, CDisc& disc) {
    std::vector<UInt8> buffer(8 * 1024, 0);
    long length = drive.DAOPrepareTOC(&disc, buffer.data());
    std::vector<Entry> entries(size_t(length / 8));
    for (size_t i = 0; i < entries.size(); ++i)
        std::copy(buffer.begin() + long(i) * 8, buffer.begin() + long(i + 1) * 8, entries[i].begin());
    return entries;
}

// Characters start at byte 1 when second is zero, as for the catalogue, and at byte 2 behind a
// track number, as for the ISRC.
Entry Text(UInt8 first, UInt8 second, const char* text) {
    Entry entry{first, second};
    size_t at = second ? 2 : 1;
    for (size_t i = 0; text[i]; ++i)
        entry[at + i] = UInt8(text[i]);
    return entry;
}

TEST(CueSheetTest, ATwoTrackDiscWithCatalogueAndISRCGivesTheEntriesInOrder) {
    TestDisc disc;
    CCDDATrack* first = disc.AddAudio(1000);
    CCDDATrack* second = disc.AddAudio(500);
    first->SplitPauses(150, 0);
    second->SplitPauses(150, 0);
    const unsigned char upc[] = "\x0D" "0123456789012";
    disc.SetUPC(upc);
    const unsigned char isrc[] = "\x0C" "USABC1234567";
    second->SetISRC(isrc);
    ASSERT_EQ(first->GetPauseBeforeTrack(), 150);
    ASSERT_EQ(second->GetPauseBeforeTrack(), 150);
    ASSERT_EQ(first->GetPauseAfterTrack(), 0);
    UInt8 c1 = UInt8(first->IsCopyProhibited() ? 0x01 : 0x21);
    UInt8 c2 = UInt8(second->IsCopyProhibited() ? 0x01 : 0x21);

    CMMCDrive drive;
    // Track 2 begins at frame 150 + 1000 = 1150, which is 15:25, its index 1 at 1300 (17:25) and
    // the lead-out at 1800 (24:00).
    std::vector<Entry> expected = {
        Text(0x02, 0, "0123456"),
        Text(0x02, 0, "789012"),
        {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0},
        {c1, 1, 0, 0, 0, 0, 0, 0},
        {c1, 1, 1, 0, 0, 0, 2, 0},
        Text(UInt8(c2 + 2), 2, "USABC1"),
        Text(UInt8(c2 + 2), 2, "234567"),
        {c2, 2, 0, 0, 0, 0, 15, 25},
        {c2, 2, 1, 0, 0, 0, 17, 25},
        {0x01, 0xAA, 0x01, 0x01, 0, 0, 24, 0},
    };
    EXPECT_EQ(Sheet(drive, disc), expected);
}

TEST(CueSheetTest, AShortTrackTakesThreeHundredBlocksAndMarkersStopAtItsExtent) {
    TestDisc disc;
    auto* track = new CCDDATrack(new MarkedAudio(100, {75, 299, 300, 400}));
    disc.AddTrack(track, 32000);
    track->SplitPauses(150, 0);
    UInt8 c = UInt8(track->IsCopyProhibited() ? 0x01 : 0x21);
    IndexingDrive drive;
    std::vector<Entry> sheet = Sheet(drive, disc);
    // Mark 299 falls at frame 150 + 299 = 449, which is 5:74; mark 300 would meet the lead-out at
    // 450 (6:00) and is dropped.
    std::vector<Entry> expected = {
        {0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0}, {c, 1, 0, 0, 0, 0, 0, 0},
        {c, 1, 1, 0, 0, 0, 2, 0},             {c, 1, 2, 0, 0, 0, 3, 0},
        {c, 1, 3, 0, 0, 0, 5, 74},            {0x01, 0xAA, 0x01, 0x01, 0, 0, 6, 0},
    };
    EXPECT_EQ(sheet, expected);
}

} // namespace
