// A track of a bin image as a file of its own: with the data fork open the
// file is the track's byte range, and nothing reaches past its end.
#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "tests/support/ScratchFolderTest.h"

#include <functional>
#include <string>

namespace {

constexpr long kSector = 2352;
// The sheet counts 75 frames to the second, so 00:13:25 is 13 * 75 + 25 = 1000 sectors. A change
// here needs the same change in the sheet's INDEX line.
constexpr long kTrack1Sectors = 1000, kTrack2Sectors = 1000;
constexpr long kTrack2Start = kTrack1Sectors * kSector;
constexpr long kTrack2Length = kTrack2Sectors * kSector;

// Two data tracks of 1000 sectors each; the second begins at 00:13:25.
const char* kSheet = "FILE \"disc.bin\" BINARY\n"
                     "  TRACK 01 MODE1/2352\n"
                     "    INDEX 01 00:00:00\n"
                     "  TRACK 02 MODE1/2352\n"
                     "    INDEX 01 00:13:25\n";

// Seven times the offset alone would repeat after 256 bytes; the slower second term shifts the
// pattern along the image. Byte 0 is 0, while the first byte of track 2 is (128 + 154) & 0xFF =
// 26, so a read that left out the track's offset would differ at once.
char ImageByte(long offset) { return char((offset * 7 + offset / 251) & 0xFF); }

// Turns a thrown LException into its error code so that refusals can be compared as numbers. A
// call that returns normally gives 0, the same as noErr; an exception of another type passes
// through and fails the test.
int ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const LException& e) {
        return int(e.GetErrorCode());
    }
    return 0;
}

class BinFileTest : public ScratchFolderTest {
protected:
    BinFileTest() : ScratchFolderTest("kavor-binfile") {}

    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ScratchFolderTest::SetUp();
        // No INDEX follows track 2, so the image size sets its length: 4,704,000 bytes are 2000
        // sectors, less the 1000 before it.
        fImage.resize(size_t(kTrack2Start + kTrack2Length));
        for (size_t i = 0; i < fImage.size(); ++i)
            fImage[i] = ImageByte(long(i));
        WriteFile("disc.bin", fImage);
        WriteFile("disc.cue", kSheet);
    }

    TFSSpec Image() const { return TFSSpec(Path("disc.bin").c_str()); }

    // What disc.bin holds at the start of each test; reads and the file left on disk are checked
    // against it.
    std::string fImage;
};

TEST_F(BinFileTest, TheSecondTrackIsAFileOfItsOwnBytes) {
    CBinFile file(Image(), 2);
    file.Open(fsRdPerm);
    // The length is the track's 2,352,000 bytes, half of the image.
    EXPECT_EQ(file.GetLength(), Int64(kTrack2Length));
    EXPECT_EQ(file.GetNumTracks(), 2);
    EXPECT_EQ(file.GetSectorSize(), kSector);
    EXPECT_EQ(file.GetNumSectors(), kTrack2Sectors);
    std::string sector(kSector, '\0');
    file.Read(sector.data(), kSector, Int64(0));
    EXPECT_EQ(sector, fImage.substr(kTrack2Start, kSector));
    // The mark counts from the track's start, so it is 2352 here and not 2,354,352, the place in
    // the image.
    EXPECT_EQ(file.GetMark(), Int64(kSector));
    // Sequential reads go on within the track.
    file.ReadSome(sector.data(), kSector);
    EXPECT_EQ(sector, fImage.substr(kTrack2Start + kSector, kSector));
}

TEST_F(BinFileTest, NothingReachesBeyondTheTracksEnd) {
    CBinFile file(Image(), 2);
    file.Open(fsRdWrPerm);
    // One byte more than a sector, so that the overlong read below still has a buffer large enough
    // for it.
    std::string buffer(kSector + 1, '\0');
    // The cases share one open file and run in order, each giving its own position or length. The
    // limit itself is allowed, one more is not: a read of 2353 bytes from 2,349,648 would end at
    // 2,352,001, and so would a write of 2 bytes from 2,351,999. That write must be refused whole,
    // because the final comparison would also show the one byte that fits.
    struct Case {
        const char* name;
        std::function<void()> call;
        int error;
    } cases[] = {
        {"mark at the end", [&] { file.SetMark(Int64(kTrack2Length)); }, 0},
        {"mark one past the end", [&] { file.SetMark(Int64(kTrack2Length + 1)); }, paramErr},
        {"mark before the start", [&] { file.SetMark(Int64(-1)); }, paramErr},
        {"read ending at the end", [&] { file.Read(buffer.data(), kSector, Int64(kTrack2Length - kSector)); }, 0},
        {"read one byte past the end",
         [&] { file.Read(buffer.data(), kSector + 1, Int64(kTrack2Length - kSector)); }, paramErr},
        {"read before the start", [&] { file.Read(buffer.data(), 1, Int64(-1)); }, paramErr},
        {"write one byte past the end", [&] { file.Write(buffer.data(), 2, Int64(kTrack2Length - 1)); }, paramErr},
        {"the track's own length", [&] { file.SetLength(Int64(kTrack2Length)); }, 0},
        {"a shorter length", [&] { file.SetLength(Int64(kTrack2Length - 1)); }, paramErr},
        {"room for more", [&] { file.Allocate(Int64(kTrack2Length + kSector)); }, paramErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.call), c.error) << c.name;
    file.Close();
    // The image is as it was: no length change, no byte written.
    EXPECT_EQ(ReadFile("disc.bin"), fImage);
}

TEST_F(BinFileTest, WritesLandInTheTrack) {
    CBinFile file(Image(), 2);
    file.Open(fsRdWrPerm);
    std::string bytes = "written";
    file.Write(bytes.data(), long(bytes.size()), Int64(10));
    // Ten plus the seven bytes written gives 17, again counted from the track's start.
    EXPECT_EQ(file.GetMark(), Int64(10 + bytes.size()));
    file.Close();
    std::string expected = fImage;
    expected.replace(size_t(kTrack2Start + 10), bytes.size(), bytes);
    // Comparing the whole image also catches a write that landed at offset 10 of track 1 instead
    // of at 2,352,010.
    EXPECT_EQ(ReadFile("disc.bin"), expected);
}

TEST_F(BinFileTest, ATrackTheSheetDoesNotHaveIsRefused) {
    // 0 and 3 lie just outside the sheet's two tracks. The constructor itself refuses them; no
    // Open is needed.
    for (long track : {0L, 3L, -1L})
        EXPECT_EQ(ErrorOf([&] { CBinFile file(Image(), track); }), paramErr) << track;
    // Track 1 was a good number while the sheet stood, so the different error comes from the
    // missing sheet alone.
    RunCommand("rm '" + Path("disc.cue") + "'");
    EXPECT_EQ(ErrorOf([&] { CBinFile file(Image(), 1); }), fnfErr);
}

TEST_F(BinFileTest, OpeningReadsTheSheetAgain) {
    CCueInfo cue;
    ASSERT_EQ(cue.InitWithBinFile(Image()), noErr);
    // The file is given a cue parsed from the old sheet, so the values checked after Open can only
    // come from the rewritten one.
    CBinFile file(Image(), cue, 2);
    // The second track now starts 500 sectors earlier and is 1500 long.
    WriteFile("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 MODE1/2352\n    INDEX 01 00:06:50\n");
    file.Open(fsRdPerm);
    // 00:06:50 is 6 * 75 + 50 = 500, and the image still has 2000 sectors, which leaves 1500 for
    // track 2.
    EXPECT_EQ(file.GetLength(), Int64(1500 * kSector));
    std::string sector(kSector, '\0');
    file.Read(sector.data(), kSector, Int64(0));
    EXPECT_EQ(sector, fImage.substr(500 * kSector, kSector));
    // Closed, the file is the image again, and a sheet that went bad keeps
    // the next open from leaving a fork open.
    file.Close();
    // With one track left in the sheet, track 2 is gone, and Open fails with the same error the
    // constructor gives for such a number.
    WriteFile("disc.cue", "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    EXPECT_EQ(ErrorOf([&] { file.Open(fsRdPerm); }), paramErr);
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(BinFileTest, ASheetOrItsImageIsValidWhenItListsATrack) {
    struct Case {
        const char* name;
        const char* sheet;
        bool valid;
    } cases[] = {
        {"the sheet", "disc.cue", true},
        {"the image", "disc.bin", true},
        {"a file without a partner", "other.bin", false},
    };
    WriteFile("other.bin", std::string(kSector * 20, '\0'));
    for (const Case& c : cases) {
        TFSSpec file(Path(c.sheet).c_str());
        CCueInfo cue;
        EXPECT_EQ(CBinFile::IsValidBinOrCueFile(file, cue), c.valid) << c.name;
        if (c.valid) {
            // The spec is passed by reference and comes back naming the image, even where the
            // sheet went in.
            EXPECT_EQ(file, Image()) << c.name;
            EXPECT_EQ(cue.GetNumTracks(), 2) << c.name;
        }
    }
    CCueInfo cue;
    EXPECT_TRUE(CBinFile::IsValidBinFile(Image(), cue));
    // Unlike the check above, this one takes the image only and refuses its sheet.
    EXPECT_FALSE(CBinFile::IsValidBinFile(TFSSpec(Path("disc.cue").c_str()), cue));
}

} // namespace
