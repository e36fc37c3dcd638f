// The AC-3 sockets over the codec libraries beside the program: frames made
// when 1536 samples are there, what ffprobe and ffmpeg read of them, and
// streams made by ffmpeg read back, in either byte order.
#include "src/foundation/core/TRackPtr.h"
#include "src/media/conversion/CAC3DecoderSocket.h"
#include "src/media/conversion/CAC3EncoderSocket.h"
#include "src/media/pipeline/CDataPullSocket.h"
#include "src/media/pipeline/CDataPushSocket.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// A sink whose frames are single bytes, so the frame count of a write is its byte count. It
// ignores the position and appends in the order of arrival.
class Collected : public CDataPushSocket {
public:
    Collected() : CDataPushSocket(1) {}
    void Write(const void* data, SInt32 frames, SInt32) override {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes.insert(bytes.end(), p, p + frames);
        writes += 1;
    }
    std::vector<unsigned char> bytes;
    int writes = 0;
};

// A source of single-byte frames, read strictly from front to back; the position asked for is
// ignored.
class Stored : public CDataPullSocket {
public:
    explicit Stored(std::vector<unsigned char> data) : CDataPullSocket(1), fData(std::move(data)) {}
    SInt32 Read(void* out, SInt32 frames, SInt32) override {
        // Near the end a read delivers only what is left, and after it 0, which tells the reader
        // that the stream is over.
        const SInt32 n = std::min<SInt32>(frames, SInt32(fData.size() - fAt));
        std::copy_n(fData.begin() + long(fAt), n, static_cast<unsigned char*>(out));
        fAt += size_t(n);
        return n;
    }
    // The whole length, however much has been read already.
    SInt32 GetFrameCount() const override { return SInt32(fData.size()); }

private:
    std::vector<unsigned char> fData;
    size_t fAt = 0;
};

// The same sine in every channel, interleaved, with a peak of 0.5. The rate is fixed at 48000 Hz,
// so 1000 Hz gives 48 samples a period.
std::vector<double> Tone(SInt32 frames, int channels, double hertz) {
    std::vector<double> samples(size_t(frames) * size_t(channels));
    for (SInt32 i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] = 0.5 * std::sin(2 * M_PI * hertz * i / 48000.0);
    return samples;
}

// Every frame the decoder delivers, interleaved.
std::vector<double> DecodeAll(std::vector<unsigned char> stream, SInt32* channels, SInt32* rate) {
    TRackPtr<CDataPullSocket> source(new Stored(std::move(stream)));
    TRackPtr<CAC3DecoderSocket> decoder(new CAC3DecoderSocket(source, 2, false, 0.0, 0.0, 1.0));
    *channels = decoder->GetTraits().channels;
    *rate = decoder->GetTraits().sampleRate;
    std::vector<double> all, chunk(size_t(1000) * size_t(*channels));
    for (;;) {
        // A count below 1000 marks the end. If the sound's length is a multiple of 1000, one more
        // read returns 0 and ends the loop without adding anything.
        const SInt32 got = decoder->Read(chunk.data(), 1000, CDataSocket::kCurrentPosition);
        // The decoder counts sample frames and the vector counts single samples, hence the factor
        // of the channels.
        all.insert(all.end(), chunk.begin(), chunk.begin() + long(got) * *channels);
        if (got < 1000) break;
    }
    return all;
}

class AC3Sockets : public ScratchFolderTest {
protected:
    AC3Sockets() : ScratchFolderTest("kavor-ac3") {}

    // A file that cannot be opened gives an empty vector, not an error.
    std::vector<unsigned char> ReadBytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

} // namespace

TEST_F(AC3Sockets, AFrameIsEncodedWhen1536SamplesAreThereAndAFlushFillsTheLastWithSilence) {
    // The plain pointer is kept to look into the sink; it may be used only while the rack pointer
    // below holds the object.
    auto* sink = new Collected;
    TRackPtr<CDataPushSocket> target(sink);
    TRackPtr<CAC3EncoderSocket> encoder(new CAC3EncoderSocket(target, 48000, 2, 192, false));
    // 1636 sample frames are one full AC-3 frame of 1536 and 100 more that only a flush can bring
    // out.
    const std::vector<double> tone = Tone(1636, 2, 1000);
    encoder->Write(tone.data(), 1000, CDataSocket::kCurrentPosition);
    EXPECT_EQ(sink->bytes.size(), 0u);
    // The pointer skips 1000 frames of two channels, hence 2000. Position 1000 is where the first
    // write ended, so it is accepted like the current position, and 1000 + 536 completes the 1536.
    encoder->Write(tone.data() + 2000, 536, 1000);
    // 192 kbit/s at 48 kHz: 768 bytes a frame, starting with the sync word.
    ASSERT_EQ(sink->bytes.size(), 768u);
    EXPECT_EQ(sink->bytes[0], 0x0B);
    EXPECT_EQ(sink->bytes[1], 0x77);
    encoder->Write(tone.data() + 3072, 100, CDataSocket::kCurrentPosition);
    EXPECT_EQ(sink->bytes.size(), 768u);
    // The 100 waiting samples are filled up with 1436 of silence, which makes a second frame of
    // 768 bytes.
    encoder->Flush(true);
    EXPECT_EQ(sink->bytes.size(), 2 * 768u);
    // A write elsewhere than at the end is refused.
    EXPECT_EQ(CodeOf([&] { encoder->Write(tone.data(), 10, 5); }), -50);
}

TEST_F(AC3Sockets, WhatIsEncodedIsReadByFFprobeAndComesBackAsTheTone) {
    auto* sink = new Collected;
    {
        TRackPtr<CDataPushSocket> target(sink);
        TRackPtr<CAC3EncoderSocket> encoder(new CAC3EncoderSocket(target, 48000, 2, 192, false));
        const std::vector<double> tone = Tone(48000, 2, 1000);
        encoder->Write(tone.data(), 48000, CDataSocket::kCurrentPosition);
        encoder->Flush(true);
        // The bytes are written out while the target still holds the sink. The stream is a
        // temporary, closed at the end of the statement, so the file is complete before ffprobe
        // opens it.
        std::ofstream(Path("tone.ac3"), std::ios::binary)
            .write(reinterpret_cast<const char*>(sink->bytes.data()), std::streamsize(sink->bytes.size()));
    }
    EXPECT_EQ(Run("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" +
                  Path("tone.ac3") + "'"),
              "ac3,48000,2\n");
    EXPECT_EQ(Run("ffmpeg -v error -i '" + Path("tone.ac3") + "' -f null -"), "");
    SInt32 channels = 0, rate = 0;
    const std::vector<double> back = DecodeAll(ReadBytes("tone.ac3"), &channels, &rate);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, 48000);
    // 32 frames of 1536 samples: a second and the silence that fills the last.
    EXPECT_EQ(back.size(), size_t(32 * 1536 * 2));
    double energy = 0;
    // The first and last tenth of a second are left out, so that the codec's start and the filled
    // end do not weigh on the level.
    for (size_t i = 2 * 4800; i < 2 * 43200; ++i)
        energy += back[i] * back[i];
    // The root mean square of a sine is its peak divided by the square root of two, here about
    // 0.354. Both channels of the 38400 frames count.
    EXPECT_NEAR(std::sqrt(energy / (2 * 38400)), 0.5 / std::sqrt(2.0), 0.05);
}

TEST_F(AC3Sockets, StreamsOfFFmpegDecodeInTheirOwnChannelsAndInEitherByteOrder) {
    struct Case {
        const char* layout;
        SInt32 channels;
    } cases[] = {{"mono", 1}, {"stereo", 2}, {"5.1", 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Run(std::string("ffmpeg -v error -y -f lavfi -i sine=frequency=500:sample_rate=44100:d=1 -af "
                        "aformat=channel_layouts=") +
            c.layout + " -c:a ac3 '" + Path("in.ac3") + "'");
        const std::vector<unsigned char> stream = ReadBytes("in.ac3");
        ASSERT_GT(stream.size(), 1000u);
        SInt32 channels = 0, rate = 0;
        const std::vector<double> plain = DecodeAll(stream, &channels, &rate);
        EXPECT_EQ(channels, c.channels);
        EXPECT_EQ(rate, 44100);
        // At least a second: AC-3 frames are whole, so the end of the sound may be followed by
        // filling.
        EXPECT_GE(plain.size(), size_t(44100 * c.channels));
        std::vector<unsigned char> swapped = stream;
        // Exchanges the bytes of each 16-bit word, so the sync word 0B 77 reads 77 0B. An odd last
        // byte would stay in place.
        for (size_t i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        SInt32 swappedChannels = 0, swappedRate = 0;
        // Byte order must not touch the sound at all, so the samples are compared exactly, without
        // a tolerance.
        EXPECT_TRUE(DecodeAll(swapped, &swappedChannels, &swappedRate) == plain);
    }
}

TEST_F(AC3Sockets, ChannelCountsFollowTheCodingModeAndTheEffectsChannel) {
    // Indexed by the coding mode: mode 0 is two independent channels, mode 7 is three front and
    // two surround. The effects channel adds one, so mode 7 gives 6.
    const int counts[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    for (int mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(CAC3DecoderSocket::ModeToChanCount(false, mode), counts[mode]);
        EXPECT_EQ(CAC3DecoderSocket::ModeToChanCount(true, mode), counts[mode] + 1);
    }
    // Modes go from 0 to 7; a number beyond them has no channels.
    EXPECT_EQ(CAC3DecoderSocket::ModeToChanCount(false, 9), 0);
}

TEST_F(AC3Sockets, AnEmptyStreamDeliversNothing) {
    SInt32 channels = 0, rate = 0;
    EXPECT_TRUE(DecodeAll({}, &channels, &rate).empty());
    // Bytes that hold no frame are no sound either.
    EXPECT_TRUE(DecodeAll(std::vector<unsigned char>(5000, 0x55), &channels, &rate).empty());
}
