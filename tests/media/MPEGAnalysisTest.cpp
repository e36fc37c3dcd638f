// The file bit reader and the header parsers of the stream analysis on small
// made-up files: windows, clamping and searches at the ends of a file, PES
// time stamps, sequence headers, ID3 tags, pack spacing, AC-3 frame sizes,
// pull-down, time codes and the MPEG sample description.
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CFileBitIO.h"
#include "src/media/analysis/FileMediaInfo.h"
#include "src/media/analysis/MPEGFileAnalysis.h"
#include "src/media/analysis/MPEGHeaderParsers.h"
#include "src/media/analysis/MPEGSampleDescription.h"
#include "tests/support/ScratchFolderTest.h"

#include "base/Endian.h"
#include "base/MacErrors.h"

#include <cstdint>
#include <fstream>
#include <memory>

namespace {

using Bytes = std::vector<unsigned char>;

void Append(Bytes& out, std::initializer_list<unsigned> bytes) {
    for (unsigned b : bytes) out.push_back(static_cast<unsigned char>(b));
}

class MPEGAnalysisTest : public ScratchFolderTest {
protected:
    MPEGAnalysisTest() : ScratchFolderTest("kavor-analysis") {}

    // The unnamed ofstream is destroyed at the end of its statement, so the bytes are flushed and
    // the file closed before the reader opens it. An existing file of the same name is
    // overwritten, so a test that needs a second file while the first is still open must pass
    // another name.
    std::unique_ptr<CFileBitIO> Open(const Bytes& bytes, const std::string& name = "file") {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          std::streamsize(bytes.size()));
        return std::make_unique<CFileBitIO>(TFSSpec(Path(name).c_str()));
    }
};

TEST_F(MPEGAnalysisTest, WindowAndSearchesAtTheEnds) {
    Bytes bytes(300000, 0x11);
    // The filler 0x11 cannot form part of a start code, so the only matches are this one at 200000
    // and the one in the last four bytes, at 299996.
    WriteBE32(&bytes[200000], 0x000001BA);
    WriteBE32(&bytes[bytes.size() - 4], 0x000001BA);
    auto io = Open(bytes);
    EXPECT_EQ(io->GetLength(), 300000);
    // Positions outside the file are clamped, not refused: −5 becomes 0 and 400000 becomes the
    // length, 300000.
    io->Refill(-5);
    EXPECT_EQ(io->GetBytePosition(), 0);
    io->Refill(400000);
    EXPECT_EQ(io->GetBytePosition(), 300000);
    EXPECT_EQ(io->GetByte(), 0); // beyond the end: zeros
    io->SetBytePosition(0);
    // The limit may lie far beyond the end of the file. A hit leaves the reader on the first byte
    // of the pattern, not behind it.
    ASSERT_TRUE(io->ScanLong(0x000001BA, 1000000));
    EXPECT_EQ(io->GetBytePosition(), 200000);
    // One byte past the first match, so that only the copy at 299996 is still ahead.
    io->SetBytePosition(200001);
    // A pattern in the last four bytes is not found; the search stops at
    // length − 4.
    EXPECT_FALSE(io->ScanLong(0x000001BA, 1000000));
    EXPECT_EQ(io->GetBytePosition(), 300000 - 4);
    io->SetBytePosition(299990);
    // The backward search starts below 299996, so it has to pass over about 100000 filler bytes to
    // reach the match at 200000.
    ASSERT_TRUE(io->ScanLongReverse(0x000001BA, 0));
    EXPECT_EQ(io->GetBytePosition(), 200000);
    // The match begins one byte above the start and must not be found. A failed backward search
    // leaves the reader on its lower limit.
    io->SetBytePosition(199999);
    EXPECT_FALSE(io->ScanLongReverse(0x000001BA, 150000));
    EXPECT_EQ(io->GetBytePosition(), 150000);
    // 32 bits from bit 5 of five bytes.
    io->SetBytePosition(199999);
    io->SetBitPosition(5);
    // The bytes from 199999 are 11 00 00 01 BA, 40 bits in all. Skipping 5 and taking 32 leaves 3
    // over, hence the shift by 3, and the mask drops the skipped bits: the result is 0x20000037.
    EXPECT_EQ(io->GetBits(32), (0x11000001BAull >> 3) & 0xFFFFFFFF);
    // A reader opened from a file spec alone refuses to write, and says so by throwing.
    EXPECT_THROW(io->PutUInt32(1), LException);
}

TEST_F(MPEGAnalysisTest, ShortFileReadsZerosBeyondItsEnd) {
    auto io = Open(Bytes{1, 2, 3});
    io->SetBytePosition(2);
    // Only the byte 3 is left. The missing second byte counts as zero and becomes the low half of
    // the value.
    EXPECT_EQ(io->GetUInt16(), 0x0300);
    // The limit of 100 is larger than the file, so the search has to give up at the end of the
    // data.
    EXPECT_FALSE(io->Scan24(0x000001, 100));
}

TEST_F(MPEGAnalysisTest, TimeStampsOfPacketHeaders) {
    // MPEG-2 with PTS_DTS_flags 1: false, the reader not moved to the payload.
    Bytes bad;
    // The header is three bytes plus the five announced by 0x05, so the payload byte 0xAA stands
    // at offset 8. The flags are the top two bits of 0x40, 01.
    Append(bad, {0x80, 0x40, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01, 0xAA});
    auto io = Open(bad, "bad");
    SInt64 pts = 0;
    EXPECT_FALSE(GetPTS(*io, pts));
    EXPECT_LT(io->GetBytePosition(), 8);
    // MPEG-2 with a PTS of 0x12345678.
    const SInt64 stamp = 0x12345678;
    Bytes good;
    Append(good, {0x80, 0x80, 0x05});
    // The stamp is stored in pieces of 3, 15 and 15 bits, each followed by a marker bit of 1.
    // 0x12345678 becomes 21 48 D1 AC F1; the top three bits are zero here, so the first byte is
    // just 0x21.
    Append(good, {unsigned(0x21 | ((stamp >> 29) & 0x0E)), unsigned((stamp >> 22) & 0xFF),
                  unsigned(((stamp >> 14) & 0xFE) | 1), unsigned((stamp >> 7) & 0xFF), unsigned(((stamp << 1) & 0xFE) | 1)});
    Append(good, {0xAA});
    io = Open(good, "good");
    ASSERT_TRUE(GetPTS(*io, pts));
    EXPECT_EQ(pts, stamp);
    // After a successful parse the reader stands on the first payload byte.
    EXPECT_EQ(io->GetByte(), 0xAA);
}

Bytes SequenceHeader(unsigned frameRateCode, bool withExtension) {
    Bytes out;
    // Width and height are 12 bits each: 16 00 F0 reads as 0x160 = 352 and 0x0F0 = 240. The next
    // byte holds the aspect code 2 in its high half and the frame rate code in its low half, so
    // the argument must stay below 16.
    Append(out, {0, 0, 1, 0xB3, 0x16, 0x00, 0xF0, 0x20 | frameRateCode, 0x2C, 0x98, 0x3F, 0x80});
    // The extension behind the header is what turns the answer from 'm1v ' into 'm2v '.
    if (withExtension) Append(out, {0, 0, 1, 0xB5, 0x14, 0x82, 0x00, 0x01, 0x00, 0x00});
    // The padding keeps the headers away from the end of the file, and 0xFF adds no start code.
    out.resize(out.size() + 200, 0xFF);
    return out;
}

TEST_F(MPEGAnalysisTest, SequenceHeaders) {
    SequenceInfo info;
    auto io = Open(SequenceHeader(4, true), "mpeg2");
    ASSERT_TRUE(GetSequenceInfo(*io, info));
    EXPECT_EQ(info.width, 352);
    EXPECT_EQ(info.height, 240);
    EXPECT_EQ(info.aspectCode, 2);
    // Frame rates are 16.16 fixed point. Code 4 is 30000/1001, and 1966080000 / 1001 is cut down
    // to 1964115.
    EXPECT_EQ(info.frameRate, SInt32(SInt64(30000) * 65536 / 1001));
    EXPECT_EQ(info.progressiveSequence, 0);
    EXPECT_EQ(info.chromaFormat, 0);
    EXPECT_FALSE(GetSequenceInfo(*Open(SequenceHeader(9, false), "rate9"), info));
    EXPECT_EQ(GetMPEGFormat(*Open(SequenceHeader(4, true), "v2")), OSType('m2v '));
    EXPECT_EQ(GetMPEGFormat(*Open(SequenceHeader(4, false), "v1")), OSType('m1v '));
}

TEST_F(MPEGAnalysisTest, MPEGAudioAfterAnID3Tag) {
    Bytes bytes;
    // The tag size has seven bits per byte, so 00 00 20 00 is 0x20 × 128 = 4096. Flag 0x10
    // announces a footer of ten more bytes.
    Append(bytes, {'I', 'D', '3', 4, 0, 0x10, 0x00, 0x00, 0x20, 0x00}); // 4096 bytes, with a footer
    // Ten bytes of header, 4096 of tag and ten of footer put the first audio frame at 4116.
    bytes.resize(4116, 0);
    Append(bytes, {0xFF, 0xFB, 0x90, 0xC4}); // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono
    bytes.resize(8000, 0);
    auto io = Open(bytes);
    MPEGAudioHdr header;
    ASSERT_TRUE(GetMPEGAudioHeaderFromElementaryStream(*io, header));
    EXPECT_EQ(header.BitRate(), 128000);
    EXPECT_EQ(header.SampleRate(), 44100);
    EXPECT_EQ(header.Channels(), 1);
    EXPECT_EQ(GetMPEGFormat(*io), OSType('m1a '));
    EXPECT_TRUE(IsValidMPEGAudioHeader(0xFFFD9044));  // Layer II, 128 kbit/s
    EXPECT_FALSE(IsValidMPEGAudioHeader(0xFFFD0044)); // free format
    EXPECT_FALSE(IsValidMPEGAudioHeader(0xFFE59044)); // MPEG-2.5 Layer II
}

TEST_F(MPEGAnalysisTest, PackSpacing) {
    for (bool mixed : {false, true}) {
        Bytes bytes;
        for (int pack = 0; pack < 20; ++pack) {
            // In the mixed run one pack of twenty is longer; the twenty headers give nineteen
            // distances to measure.
            const size_t size = mixed && pack == 5 ? 2324 : 2048;
            Bytes sector(size, 0xFF);
            WriteBE32(sector.data(), 0x000001BA);
            bytes.insert(bytes.end(), sector.begin(), sector.end());
        }
        unsigned char constant = 0;
        const SInt32 spacing = GetSectorSize(*Open(bytes, mixed ? "mixed" : "even"), constant);
        // The answer is the average of the first sixteen distances. With one long pack it is 33044
        // / 16, cut down to 2065, and the flag for constant spacing is cleared.
        EXPECT_EQ(spacing, mixed ? (15 * 2048 + 2324) / 16 : 2048);
        EXPECT_EQ(bool(constant), !mixed);
    }
}

TEST(AC3Headers, FrameSizes) {
    // 44.1 kHz (fscod 1), 192 kbit/s (index 10), with and without the odd bit;
    // 3/2 with LFE.
    for (unsigned odd : {1u, 0u}) {
        unsigned char frame[16] = {0x0B, 0x77, 0, 0, 0, 0x40, 0xE1, 0};
        // The top two bits are the rate code, the lower six the frame size code, whose last bit is
        // the odd bit.
        frame[4] = static_cast<unsigned char>(0x40 | (10 << 1) | odd);
        FileAudioInfo info;
        ASSERT_EQ(ParseAc3(frame, sizeof frame, info), noErr);
        // 1536 samples at these rates take about 835.9 bytes. Frames consist of 16-bit words, so
        // their sizes alternate between 417 and 418 words, 834 and 836 bytes.
        EXPECT_EQ(info.frameSize, odd ? 836 : 834);
        EXPECT_EQ(info.sampleRate, 44100);
        EXPECT_EQ(info.bitRate, 192000);
        EXPECT_EQ(info.channels, 6);
        // One byte each for front channels, rear channels and LFE: 3, 2 and 1, which add up to the
        // six channels above.
        EXPECT_EQ(info.channelLayout, 3 * 16777216 + 2 * 65536 + 256);
    }
    unsigned char bad[8] = {0x0B, 0x77, 0, 0, 0xC0, 0, 0, 0}; // fscod 3
    FileAudioInfo info;
    EXPECT_EQ(ParseAc3(bad, sizeof bad, info), paramErr);
}

// Fifteen frame pictures without repeat_first_field answer no pull-down, even
// when the sixteenth has it.
TEST_F(MPEGAnalysisTest, PullDownLooksAtFifteenPictures) {
    auto picture = [](bool repeat) {
        Bytes out;
        Append(out, {0, 0, 1, 0, 0, 0x08, 0xFF, 0xF8});
        // The 3 in 0xF3 marks a frame picture. Bit 0x02 of the fourth byte after the start code is
        // repeat_first_field, the only difference between the two kinds of picture.
        Append(out, {0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF3, unsigned(repeat ? 0x82 : 0x80), 0x80});
        out.resize(out.size() + 120, 0x55);
        return out;
    };
    // Counted from zero: 15 is the sixteenth picture, outside the range looked at, and 14 is the
    // last one inside it.
    for (int repeatAt : {15, 14}) {
        Bytes bytes = SequenceHeader(4, true);
        for (int i = 0; i < 16; ++i) {
            const Bytes one = picture(i == repeatAt);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.resize(bytes.size() + 200, 0);
        EXPECT_EQ(Is32PullDownStream(*Open(bytes)), repeatAt == 14) << repeatAt;
    }
}

TEST(MediaTimes, HMSFConversions) {
    // Durations count 90000 units per second, so 5400000 is one minute. The word holds one byte
    // each for hours, minutes, seconds and frames.
    const HMSF minute = DurationToHMSF(5400000, 30 << 16);
    EXPECT_EQ(minute.Word(), 0x00010000u);
    // A frame rate of 0 is treated as 30: half a second, 45000 units, gives 15 frames.
    EXPECT_EQ(DurationToHMSF(5400000 + 45000, 0).frames, 15);
    HMSF hour;
    hour.hours = 1;
    EXPECT_EQ(HMSFToDuration(hour, 25 << 16), 324000000);
    EXPECT_EQ(HMSFToDuration(hour, 0), 324000000);
}

TEST(MPEGSampleDescriptions, MadeAndReadBack) {
    MPEGVideoRecord video;
    video.start = 45000, video.end = 225000, video.flags = 6, video.width = 720, video.height = 576;
    video.frameRate = 25 << 16, video.aspectCode = 3;
    MPEGAudioRecord audio;
    audio.start = 40000, audio.end = 230000, audio.flags = 6, audio.channels = 6, audio.sampleRate = 48000;
    const MPEGTimeRecord time{40000, 230000, 10080000};
    // The caller owns the returned handle and disposes of it at the end of the test.
    Handle description = MakeMPEGSampleDescription(&video, &audio, time, 'ac3 ');
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(IsMPEGSampleDescription(description));
    EXPECT_EQ(ReadBE32(*description + 4), OSType('m2s '));
    EXPECT_EQ(ReadBE32(*description + 32), OSType('sean'));
    // The description begins with its own length, stored big-endian, which must agree with the
    // size of the handle.
    EXPECT_EQ(ReadBE32(*description), UInt32(GetHandleSize(description)));
    FileMPEGInfo info;
    ASSERT_TRUE(GetMPEGSampleDescriptionInfo(description, info));
    EXPECT_EQ(info.audioType, OSType('ac3 '));
    EXPECT_EQ(info.videoRecord.width, 720);
    EXPECT_EQ(info.videoRecord.end, 225000);
    EXPECT_EQ(info.videoRecord.constants[3], 64.0f);
    EXPECT_EQ(info.audioRecord.channels, 6);
    EXPECT_EQ(info.timeRecord.rate, 10080000u);
    // A description cut short keeps what it still holds and never reads past.
    SetHandleSize(description, 60);
    // The length field has to follow the new size, or the description would still claim its old
    // length. The handle is dereferenced afresh because resizing may move the block.
    WriteBE32(*description, 60);
    GetMPEGSampleDescriptionInfo(description, info);
    DisposeHandle(description);
}

} // namespace
