/*
 * Opens a raw CD image through its cue sheet, either as one numbered track or as a whole. Each
 * test first writes the image and sheet with MakeImage; OpenTrack then names the track in the
 * constructor, while the fixture's Open leaves the choice of class to the content. Sizes go back
 * and forth between sectors, bytes and frames: a sector is 2352 bytes, or 588 frames of 4 bytes.
 */
#include "src/contents/bincue/CBinSoundFile.h"
#include "tests/audio/SoundFileFixture.h"

#include <filesystem>

namespace {

constexpr long kSector = 2352;

class BinSoundFileTest : public SoundFileTest {
protected:
    // An image of 2000 sectors whose bytes count up, and its sheet.
    void MakeImage(const std::string& fileType, const std::string& tracks) {
        std::string image(size_t(2000 * kSector), '\0');
        // The pattern repeats after 7 * 256 = 1792 bytes, which does not divide a sector, so
        // neighbouring sectors differ and a read from the wrong one shows.
        for (size_t i = 0; i < image.size(); ++i) image[i] = char(i * 31 / 7);
        WriteFile("disc.bin", image);
        WriteFile("disc.cue", "FILE \"disc.bin\" " + fileType + "\n" + tracks);
    }

    static std::string TwoAudioTracks() {
        // At 75 sectors a second, 00:13:25 is 13 * 75 + 25 = sector 1000, halfway through the
        // image.
        return "  TRACK 01 AUDIO\n    TITLE \"A rather long first track title here\"\n    INDEX 01 00:00:00\n"
               "  TRACK 02 AUDIO\n    INDEX 01 00:13:25\n";
    }

    std::unique_ptr<CBinSoundFile> OpenTrack(long track) {
        auto file = std::make_unique<CBinSoundFile>(track);
        file->Specify(Spec("disc.bin"));
        file->Open(fsRdPerm);
        return file;
    }
};

} // namespace

TEST_F(BinSoundFileTest, ATrackIsARegionOfTheImage) {
    MakeImage("BINARY", TwoAudioTracks());
    auto file = OpenTrack(2);
    tSoundInfo info;
    file->GetSoundInfo(&info);
    EXPECT_EQ(info.numChannels, 2);
    EXPECT_EQ(info.sampleSize, 16);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.numFrames, 1000 * 588);
    EXPECT_EQ(file->GetHeaderLengthBytes(), Int64(1000 * kSector));
    EXPECT_TRUE(file->SoundBytesAreSwapped());
    std::string bytes(kSector, '\0');
    // Sound positions count from the track's start: one sector into track 2 is sector 1001 of the
    // image.
    file->SetSoundMark(kSector);
    file->ReadSoundBytes(bytes.data(), kSector);
    EXPECT_EQ(bytes, ReadFile("disc.bin").substr(1001 * kSector, kSector));

    TCFString name, kind;
    OpenTrack(1)->GetDescription(name, kind);
    // The sheet's title is longer; its first 31 characters are kept.
    EXPECT_EQ(name, TCFString("A rather long first track title"));
}

// Opened by content, the image is one sound whose markers are the later
// tracks' starts.
TEST_F(BinSoundFileTest, TheWholeImageOpensWithTrackMarkers) {
    MakeImage("MOTOROLA", TwoAudioTracks());
    auto file = Open("disc.bin");
    ASSERT_NE(dynamic_cast<CBinSoundFile*>(file.get()), nullptr);
    EXPECT_FALSE(file->SoundBytesAreSwapped());
    EXPECT_EQ(file->GetSoundDataLength(), 2000 * kSector);
    unsigned long positions[4] = {};
    ASSERT_EQ(file->GetMarkers(1, 4, positions), 1);
    EXPECT_EQ(positions[0], 1000u * 588);
}

TEST_F(BinSoundFileTest, RefusesWhatIsNotAudio) {
    MakeImage("BINARY", "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    EXPECT_FALSE(CBinSoundFile::IsValidBinSoundFile(Spec("disc.bin")));
    EXPECT_EQ(CodeOf([&] { OpenTrack(1); }), paramErr);
    EXPECT_EQ(CodeOf([&] { Open("disc.bin"); }), paramErr);

    MakeImage("BINARY", "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n" + std::string("  TRACK 02 AUDIO\n") +
                            "    INDEX 01 00:13:25\n");
    // One audio track is enough for a valid image, though its data track still cannot be opened.
    EXPECT_TRUE(CBinSoundFile::IsValidBinSoundFile(Spec("disc.bin")));
    EXPECT_EQ(CodeOf([&] { OpenTrack(1); }), paramErr);
    EXPECT_EQ(CodeOf([&] { OpenTrack(3); }), paramErr);
    EXPECT_EQ(CodeOf([&] { OpenTrack(2); }), 0);
}
