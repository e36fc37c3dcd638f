// Parsing whole sheets: how tracks are finished (gaps, index positions, byte
// ranges) and which sheets are refused.
#include "tests/contents/bincue/CueSheetFixture.h"

#include <vector>

namespace {

// What one finished track must hold.
struct TrackWant {
    UInt8 mode;
    // Where the pregap begins, in sectors from the start of the image; equal to index1 when there
    // is no INDEX 00, except for data after data.
    SInt32 index0;
    SInt32 index1;
    // Byte position of INDEX 01 in the image, so a pregap stored there lies before it.
    SInt32 offset;
    // Sectors from this INDEX 01 to the next track's INDEX 01, or to the end of the image for the
    // last track. A following pregap in the image therefore counts here.
    SInt32 numSectors;
    SInt32 pregap;
    // 1 if the pregap's sectors are stored in the image, 0 if they have to be supplied from
    // outside it.
    UInt8 pregapInImage;
    SInt32 postgap;
};

// A sheet that must parse, the size of the image beside it and the tracks expected in order; what
// names the case in a failure.
struct GoodSheet {
    const char* what;
    std::string sheet;
    std::uintmax_t imageLength;
    std::vector<TrackWant> tracks;
};

const std::string kFile = "FILE \"disc.bin\" BINARY\n";

} // namespace

// The rules can be followed with 75 sectors to a second. With INDEX 00 at 00:20:00 and INDEX 01 at
// 00:22:00, track 2 has index0 1500, index1 1650 and a pregap of 150 in the image; track 1 gets
// 1650 sectors, and 2000 - 1650 leaves 350 for track 2. Where sector sizes differ, an offset adds
// up bytes: after 750 sectors of 2048, audio starts at 750 * 2048, not at 750 * 2352.
TEST_F(CueSheetTest, TracksAreFinishedWithTheirGapsAndByteRanges) {
    const GoodSheet cases[] = {
        {"one audio track: 1500 sectors, pregap outside the image",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\n", 3528000, {{0, 0, 0, 0, 1500, 150, 0, 0}}},
        {"three audio tracks over one image",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:13:25\n"
                 "TRACK 03 AUDIO\nINDEX 01 00:26:50\n",
         3200 * 2352,
         {{0, 0, 0, 0, 1000, 150, 0, 0},
          {0, 1000, 1000, 2352000, 1000, 0, 0, 0},
          {0, 2000, 2000, 4704000, 1200, 0, 0, 0}}},
        {"audio after audio with INDEX 00: its pregap lies in the image",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:20:00\nINDEX 01 00:22:00\n",
         2000 * 2352,
         {{0, 0, 0, 0, 1650, 150, 0, 0}, {0, 1500, 1650, 1650 * 2352, 350, 150, 1, 0}}},
        {"audio after audio keeps its PREGAP line",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nPREGAP 00:01:00\nINDEX 01 00:10:00\n",
         1000 * 2352, {{0, 0, 0, 0, 750, 150, 0, 0}, {0, 750, 750, 750 * 2352, 250, 75, 0, 0}}},
        {"data then audio: the data track's postgap and the audio pregap become 150",
         kFile + "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n", 1000 * 2352,
         {{1, 0, 0, 0, 750, 150, 0, 150}, {0, 750, 750, 750 * 2352, 250, 150, 0, 0}}},
        {"data then audio with a shorter pregap in the image: 150 outside it",
         kFile + "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:09:00\n"
                 "INDEX 01 00:10:00\n",
         1000 * 2352, {{1, 0, 0, 0, 750, 150, 0, 150}, {0, 750, 750, 750 * 2352, 250, 150, 0, 0}}},
        {"audio then data with exactly 150 in the image: kept there",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE2/2352\nINDEX 00 00:08:00\n"
                 "INDEX 01 00:10:00\n",
         1000 * 2352, {{0, 0, 0, 0, 750, 150, 0, 0}, {2, 600, 750, 750 * 2352, 250, 150, 1, 0}}},
        {"data after data: INDEX 00 is 150 before INDEX 01",
         kFile + "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 MODE1/2352\nINDEX 01 00:10:00\n",
         1000 * 2352, {{1, 0, 0, 0, 750, 150, 0, 0}, {1, 600, 750, 750 * 2352, 250, 150, 0, 0}}},
        {"offsets count the previous track's sectors at its own size",
         kFile + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n",
         750 * 2048 + 100 * 2352,
         {{1, 0, 0, 0, 750, 150, 0, 150}, {0, 750, 750, 750 * 2048, 100, 150, 0, 0}}},
        {"a first track starting late keeps its INDEX 01 as INDEX 00",
         kFile + "TRACK 01 AUDIO\nINDEX 00 00:00:00\nINDEX 01 00:02:00\n", 1000 * 2352,
         {{0, 150, 150, 150 * 2352, 850, 150, 0, 0}}},
        {"lower-case keywords and modes, CRLF ends, blank lines and indents",
         "file \"disc.bin\" binary\r\n\r\n\ttrack 01 mode2/2336\r\n   index 01 00:00:00  \r\n", 800 * 2336,
         {{2, 0, 0, 0, 800, 150, 0, 0}}},
        {"CDG tracks are Mode 2 of 2448 bytes", kFile + "TRACK 01 CDG\nINDEX 01 00:00:00\n", 500 * 2448,
         {{2, 0, 0, 0, 500, 150, 0, 0}}},
    };
    for (const GoodSheet& c : cases) {
        SCOPED_TRACE(c.what);
        // The same description is filled again for each case, so a track left over from the
        // previous sheet would show in the count below.
        ASSERT_EQ(Parse(c.sheet, c.imageLength), noErr);
        ASSERT_EQ(fCue.GetNumTracks(), c.tracks.size());
        SInt32 lastEnd = 0;
        for (size_t i = 0; i < c.tracks.size(); ++i) {
            const TrackWant& want = c.tracks[i];
            // Tracks are numbered from 1, the expected list from 0.
            BinTrackInfo got = Track(short(i + 1));
            EXPECT_EQ(got.mode, want.mode) << i + 1;
            EXPECT_EQ(got.index0, want.index0) << i + 1;
            EXPECT_EQ(got.index1, want.index1) << i + 1;
            EXPECT_EQ(got.offset, want.offset) << i + 1;
            EXPECT_EQ(got.numSectors, want.numSectors) << i + 1;
            // The sector size has no column of its own. It shows in the last track's length: 500 *
            // 2448 bytes give 500 sectors only if CDG is taken as 2448.
            EXPECT_EQ(got.byteLength, want.numSectors * got.sectorSize) << i + 1;
            EXPECT_EQ(got.pregap, want.pregap) << i + 1;
            EXPECT_EQ(got.pregapInImage, want.pregapInImage) << i + 1;
            EXPECT_EQ(got.postgap, want.postgap) << i + 1;
            // The data flag has to follow the mode, so both data modes set it and audio does not.
            EXPECT_EQ(bool(got.flags & kBinFlagData), want.mode != kBinModeAudio) << i + 1;
            lastEnd = got.index1 + got.numSectors;
        }
        // The end position is the sector after the last track, counted in the image; gaps outside
        // the image do not add to it.
        EXPECT_EQ(fCue.GetEndPosition(), lastEnd);
    }
}

// Each sheet is meant to break one rule while the rest stays acceptable, so the image is mostly
// 3000 sectors, well above the smallest size. When adding a case, keep its other lines good, or it
// may be refused for another reason.
TEST_F(CueSheetTest, BadSheetsAreRefused) {
    const std::string track = "TRACK 01 AUDIO\nINDEX 01 00:00:00\n";
    const std::string data = "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n";
    // A hundred TRACK lines, ten sectors apart so that positions rise and stay inside the image.
    // The last one repeats number 99, because a track numbered 100 is a case of its own.
    std::string hundred = kFile;
    for (int i = 1; i <= 100; ++i)
        hundred += "TRACK " + std::to_string(i == 100 ? 99 : i) + " AUDIO\nINDEX 01 " + MSF(i * 10) + "\n";
    const struct {
        const char* what;
        std::string sheet;
        std::uintmax_t imageLength;
    } cases[] = {
        {"an unknown keyword", kFile + "ARRANGER \"x\"\n" + track, 3000 * 2352},
        {"a keyword without its blank", kFile + track + "REM\n", 3000 * 2352},
        {"FILE after TRACK", kFile + track + kFile, 3000 * 2352},
        {"a WAVE file", "FILE \"disc.wav\" WAVE\n" + track, 3000 * 2352},
        {"an MP3 file", "FILE disc.mp3 mp3\n" + track, 3000 * 2352},
        {"75 frames", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:75\n", 3000 * 2352},
        {"60 seconds", kFile + "TRACK 01 AUDIO\nINDEX 01 00:60:00\n", 3000 * 2352},
        {"a one-digit minute", kFile + "TRACK 01 AUDIO\nINDEX 01 0:00:00\n", 3000 * 2352},
        {"a position with a tail", kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:001\n", 3000 * 2352},
        {"track 100", kFile + "TRACK 100 AUDIO\nINDEX 01 00:00:00\n", 3000 * 2352},
        {"track 0", kFile + "TRACK 00 AUDIO\nINDEX 01 00:00:00\n", 3000 * 2352},
        {"index 100", kFile + "TRACK 01 AUDIO\nINDEX 100 00:00:00\n", 3000 * 2352},
        {"an unknown mode", kFile + "TRACK 01 MODE3/2352\nINDEX 01 00:00:00\n", 3000 * 2352},
        {"no INDEX 01", kFile + "TRACK 01 AUDIO\nINDEX 00 00:00:00\n", 3000 * 2352},
        {"INDEX 01 before INDEX 00", kFile + "TRACK 01 AUDIO\nINDEX 00 00:02:00\nINDEX 01 00:01:00\n", 3000 * 2352},
        {"INDEX 00 before the previous INDEX 01",
         kFile + "TRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 00 00:09:00\nINDEX 01 00:11:00\n",
         3000 * 2352},
        {"an offset beyond the image", kFile + "TRACK 01 AUDIO\nINDEX 01 00:50:00\n", 3000 * 2352},
        {"no FILE line", track, 3000 * 2352},
        {"no track", kFile + "REM nothing\n", 3000 * 2352},
        {"an empty title", kFile + track + "TITLE \"\"\n", 3000 * 2352},
        {"an unterminated quote", kFile + track + "TITLE \"open\n", 3000 * 2352},
        {"a 100th TRACK line", hundred, 3000 * 2352},
        {"a line over 1023 characters", kFile + track + "REM " + std::string(1020, 'x') + "\n", 3000 * 2352},
        {"a zero byte in a line", kFile + track + std::string("REM a\0b\n", 8), 3000 * 2352},
        {"a sheet of 15 bytes", "FILE a.bin BIN\n", 3000 * 2352},
        {"an image of exactly 307200 bytes", kFile + track, 307200},
        {"CDTEXTFILE with an empty name", kFile + "CDTEXTFILE \"\"\n" + data, 3000 * 2352},
        {"CDTEXTFILE naming the folder itself", kFile + "CDTEXTFILE .\n" + data, 3000 * 2352},
        {"CDTEXTFILE naming the parent", kFile + "CDTEXTFILE \"..\"\n" + data, 3000 * 2352},
        {"CDTEXTFILE naming a path that ends in a separator", kFile + "CDTEXTFILE \"sub/\"\n" + data, 3000 * 2352},
        {"CDTEXTFILE climbing out through a Windows path", kFile + "CDTEXTFILE \"a\\..\"\n" + data, 3000 * 2352},
    };
    // The loop expects rather than asserts, so one sheet wrongly accepted does not hide the cases
    // after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.sheet, c.imageLength), paramErr);
    }
}

// These are the neighbours of refused sheets: 99 tracks against 100, a line of 1023 characters
// against 1024, and an image of 307201 bytes against 307200.
TEST_F(CueSheetTest, LimitsAreTakenUpToTheirLastGoodValue) {
    std::string ninetyNine = kFile;
    // Track numbers below 10 are written here with one digit, which is accepted, unlike a
    // one-digit minute in a position.
    for (int i = 1; i <= 99; ++i)
        ninetyNine += "TRACK " + std::to_string(i) + " AUDIO\nINDEX 01 " + MSF(i * 10) + "\n";
    EXPECT_EQ(Parse(ninetyNine, 8000 * 2352), noErr);
    EXPECT_EQ(fCue.GetNumTracks(), 99);
    EXPECT_EQ(fCue.GetNumAudioTracks(), 99);
    // Track 99 starts at sector 99 * 10 = 990 and takes the rest of the image, 7010 sectors.
    EXPECT_EQ(fCue.GetNumSectors(99), 8000 - 990);

    // "REM " and 1019 characters make 1023, the longest line taken.
    std::string longest = kFile + "TRACK 01 AUDIO\nINDEX 01 00:00:00\nREM " + std::string(1019, 'x') + "\n";
    EXPECT_EQ(Parse(longest, 307201), noErr);
    // 307201 / 2352 is 130 with 1441 bytes over; the incomplete sector is not counted.
    EXPECT_EQ(fCue.GetNumSectors(1), 130);
}

TEST_F(CueSheetTest, PositionsAreTwoDigitsEachWithinTheirRanges) {
    // A position is minutes * 4500 + seconds * 75 + frames: 01:02:03 gives 4500 + 150 + 3 = 4653,
    // and 99:59:74 gives 449999, the highest. A blank may end the text, as before REM, but another
    // character directly behind the frames is refused.
    const struct {
        const char* text;
        SInt32 err;
        SInt32 sectors;
    } cases[] = {
        {"00:00:00", noErr, 0},       {"99:59:74", noErr, 449999}, {"01:02:03", noErr, 4653},
        {"00:00:75", paramErr, 0},    {"00:60:00", paramErr, 0},   {"0:00:00", paramErr, 0},
        {"00-00-00", paramErr, 0},    {"00:00:0", paramErr, 0},    {"00:00:00x", paramErr, 0},
        {"00:00:00 REM", noErr, 0},   {"", paramErr, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows whether the call stored a result, since 0 is a valid position.
        SInt32 sectors = -1;
        EXPECT_EQ(CCueInfo::MSFStringToLBA(c.text, sectors), c.err) << c.text;
        // The sector count is compared only after success; the 0 beside a refused text is not an
        // expectation.
        if (c.err == noErr) {
            EXPECT_EQ(sectors, c.sectors) << c.text;
        }
    }
    // The keyword is skipped and the position after it read by the same strict form: two seconds
    // are 150 sectors, while a position without minutes, or none at all, is refused.
    SInt32 gap = -1;
    EXPECT_EQ(CCueInfo::MSFInfoFromLine("PREGAP 00:02:00", gap), noErr);
    EXPECT_EQ(gap, 150);
    EXPECT_EQ(CCueInfo::MSFInfoFromLine("POSTGAP 2:00", gap), paramErr);
    EXPECT_EQ(CCueInfo::MSFInfoFromLine("POSTGAP", gap), paramErr);
}
