// The small parts of a conversion: MPEG codes of the encoder settings, the
// nearest-neighbour scaler and letterbox borders, picture sizes of the
// pipeline's types, and the AIFF header of a PCM elementary file, read by sox.
#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/conversion/CBlankNavPackConverter.h"
#include "src/media/conversion/CMPEGVideoMediaEncoder.h"
#include "src/media/conversion/MediaScaling.h"
#include "src/media/conversion/UMediaConverter.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <vector>


// Rates are given in thousandths of a picture a second, so 23976 stands for 23.976. A rate without
// a code here, such as 12000, gives 0.
TEST(ConversionParts, FrameRatesAndAspectsBecomeTheirMPEGCodes) {
    struct Case {
        SInt32 rate;
        long code;
    } const rates[] = {{23976, 1}, {24000, 2}, {25000, 3}, {29970, 4}, {30000, 5}, {50000, 6}, {59940, 7},
                       {60000, 0}, {12000, 0}};
    TMediaSettingsVideo video;
    for (const Case& c : rates) {
        video.frameRate = c.rate;
        EXPECT_EQ(CMPEGVideoMediaEncoder::PictureRateIndexOf(video), c.code) << c.rate;
    }
    // MPEG-2 codes the shape of the whole picture, where 2 is 4:3. MPEG-1 codes the shape of a
    // sample, which differs between the standards, so the standard matters there.
    video.format = mediaSettingsVideoFormat_MPEG2;
    EXPECT_EQ(CMPEGVideoMediaEncoder::AspectRatioIndexOf(video), 2);
    video.format = mediaSettingsVideoFormat_MPEG1;
    video.standard = mediaSettingsVideoStandard_NTSC;
    EXPECT_EQ(CMPEGVideoMediaEncoder::AspectRatioIndexOf(video), 12);
    video.standard = mediaSettingsVideoStandard_PAL;
    EXPECT_EQ(CMPEGVideoMediaEncoder::AspectRatioIndexOf(video), 8);
}

TEST(ConversionParts, RowsAreScaledByTheNearestSample) {
    const UInt8 source[] = {10, 20, 30, 40, 50, 60};
    UInt8 same[6];
    ScaleBlock8(source, same, 6, 6);
    EXPECT_EQ(std::vector<UInt8>(same, same + 6), std::vector<UInt8>(source, source + 6));
    UInt8 half[3];
    // Halving steps two samples at a time and takes those at 0, 2 and 4; neighbours are not
    // averaged.
    ScaleBlock8(source, half, 6, 3);
    EXPECT_EQ(std::vector<UInt8>(half, half + 3), (std::vector<UInt8>{10, 30, 50}));
    UInt16 wide[4];
    // Output 1 falls at 0.5 and takes the later sample, 20; output 3 falls at 1.5 and stays on the
    // last sample. The values are widened to 16 bits without being scaled.
    ScaleBlock16(source, wide, 2, 4);
    EXPECT_EQ(std::vector<UInt16>(wide, wide + 4), (std::vector<UInt16>{10, 20, 20, 20}));
    // Areas step rows like samples; equal heights take every row.
    const UInt8 area[] = {1, 2, 3, 4, 5, 6, 7, 8};
    UInt8 out[2];
    // From 2 by 4 samples to 1 by 2: the rows taken are 0 and 2, each by its first sample, which
    // are 1 and 5.
    ScaleArea8(area, out, 2, 4, 1, 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 5);
}

TEST(ConversionParts, LetterboxBordersAreFilledAboveAndBelow) {
    std::vector<UInt8> plane(4 * 6, 7);
    ClearBorderLines(plane.data(), 4, 2, 6, 0, 1);
    for (long line = 0; line < 6; ++line)
        EXPECT_EQ(plane[size_t(line * 4)], line == 2 || line == 3 ? 7 : 0) << line;
    std::vector<UInt16> wide(2 * 4, 9);
    // With two bytes a sample the fill is the 16-bit value 128, not a byte pattern. One line on
    // either side is filled.
    ClearBorderLines(wide.data(), 2, 2, 4, 128, 2);
    EXPECT_EQ(wide, (std::vector<UInt16>{128, 128, 9, 9, 9, 9, 128, 128}));
    // Samples are one or two bytes wide; a width of 3 is refused.
    EXPECT_EQ(CodeOf([&] { ClearBorderLines(plane.data(), 4, 2, 6, 0, 3); }), paramErr);
}

TEST(ConversionParts, PictureTypesHaveTheirFrameSizes) {
    // UYVY takes two bytes a pixel, and 4:2:0 one and a half, as its two chroma planes have a
    // quarter of the samples each. The wide form doubles that to three.
    EXPECT_EQ(CMediaConverter::GetBytesPerYUVFrame(kMediaBufferUYVY, 720, 480), 720 * 480 * 2);
    EXPECT_EQ(CMediaConverter::GetBytesPerYUVFrame(kMediaBufferYUV420, 720, 480), 720 * 480 * 3 / 2);
    EXPECT_EQ(CMediaConverter::GetBytesPerYUVFrame(kMediaBufferYUV420Wide, 352, 240), 352 * 240 * 3);
    // PCM is sound and has no picture size, so the request fails instead of giving 0.
    EXPECT_EQ(CodeOf([] { CMediaConverter::GetBytesPerYUVFrame(kMediaBufferPCM, 8, 8); }), paramErr);
}

TEST(ConversionParts, ABlankNavigationPackIsOneSectorOfItsThreePackets) {
    unsigned char sector[CBlankNavPackConverter::kSectorSize];
    CBlankNavPackConverter::MakeBlankNavPack(sector);
    EXPECT_TRUE(CBlankNavPackConverter::IsNavPack(sector));
    // PCI at 38 (substream 0), DSI at 1024 (substream 1), as players look for them.
    EXPECT_EQ(sector[41], 0xBF);
    EXPECT_EQ(sector[44], 0x00);
    EXPECT_EQ(sector[1027], 0xBF);
    EXPECT_EQ(sector[1030], 0x01);
    // One wrong stream number is enough for the sector to be no navigation pack.
    sector[41] = 0;
    EXPECT_FALSE(CBlankNavPackConverter::IsNavPack(sector));
}

class AIFFHeader : public ScratchFolderTest {
protected:
    AIFFHeader() : ScratchFolderTest("kavor-aiff") {}
};

// A mono file counts (length - 54) / 2 sample frames; sox reads it.
TEST_F(AIFFHeader, APCMFileGetsAHeaderThatSoxReads) {
    // The first 54 bytes are room for the header, which is written over them, so the file keeps
    // its 2054 bytes. (2054 - 54) / 2 gives the 1000 frames that sox reports.
    WriteFile("mono.aif", std::string(54 + 2 * 1000, '\x01'));
    TFSSpec spec(Path("mono.aif").c_str());
    CBigFile file(spec, false);
    file.Open(fsRdWrPerm);
    CMediaConverter::WriteAIFFHeader(file, 44100, 1);
    // Closed before sox opens the file, so that the header is there to be read.
    file.Close();
    EXPECT_EQ(ReadFile("mono.aif").size(), 2054u);
    EXPECT_EQ(Run("soxi -c '" + Path("mono.aif") + "'"), "1\n");
    EXPECT_EQ(Run("soxi -r '" + Path("mono.aif") + "'"), "44100\n");
    EXPECT_EQ(Run("soxi -s '" + Path("mono.aif") + "'"), "1000\n");
}

// The MPEG file test of the track contents: the first four bytes decide.
TEST_F(AIFFHeader, MPEGVideoIsKnownByItsFirstFourBytes) {
    // The lengths are given to the strings because their bytes begin with zeros, at which a plain
    // C string would end. Start codes B3, BA and E0 count as video, C0 is sound, and fewer than
    // four bytes cannot decide and give false.
    struct Case {
        const char* name;
        std::string bytes;
        bool mpeg;
    } const cases[] = {
        {"sequence.m1v", std::string("\0\0\1\xB3rest", 8), true},
        {"pack.mpg", std::string("\0\0\1\xBArest", 8), true},
        {"packet.mpg", std::string("\0\0\1\xE0rest", 8), true},
        {"audio.mpg", std::string("\0\0\1\xC0rest", 8), false},
        {"short.mpg", std::string("\0\0\1", 3), false},
        {"empty.mpg", std::string(), false},
    };
    for (const Case& c : cases) {
        WriteFile(c.name, c.bytes);
        EXPECT_EQ(UMediaConverter::IsMPEGVideo(TFSSpec(Path(c.name).c_str())), c.mpeg) << c.name;
    }
    // A file that does not exist is answered with false, without an exception.
    EXPECT_FALSE(UMediaConverter::IsMPEGVideo(TFSSpec(Path("missing.mpg").c_str())));
}
