/*
 * Checks the sockets through which sound is pulled from a source and pushed to a sink. Reads go by
 * frame count and position, either through a socket that converts the sample type or through a
 * buffer that keeps a window of chunks. The push tests then pump a whole source into a recording
 * sink and look at the bytes, write positions and flushes it noted. Sources that end before their
 * announced length run through both halves.
 */
#include "SoundTestSockets.h"
#include "src/audio/samples/CSampleRateConverter.h"
#include "src/audio/samples/CSoundChunkyInputBuffer.h"
#include "src/audio/samples/CSoundConverterInputSocket.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// With first at 1, sample i holds i + 1, so a wrong position shows in the value and no real sample
// looks like silence.
std::vector<SInt16> Ramp(SInt32 samples, SInt16 first = 1) {
    std::vector<SInt16> ramp(static_cast<size_t>(samples));
    std::iota(ramp.begin(), ramp.end(), first);
    return ramp;
}

TRackPtr<VectorSoundSource> Source(std::vector<SInt16> samples, SInt32 channels = 1, SInt32 rate = 44100,
                                   SInt32 announced = -1) {
    return TRackPtr<VectorSoundSource>(new VectorSoundSource(std::move(samples), channels, rate, announced));
}

// The result is cut to the frames actually delivered, and a negative count is taken as none. The
// socket must deliver shorts, since the buffer is sized for them.
std::vector<SInt16> ReadShorts(CSoundPullSocket& socket, SInt32 frames, SInt32 position, SInt32* got = nullptr) {
    std::vector<SInt16> out(size_t(frames) * socket.GetChannels(), -1);
    const SInt32 n = socket.Read(out.data(), frames, position);
    if (got) *got = n;
    out.resize(size_t(std::max(n, 0)) * socket.GetChannels());
    return out;
}

} // namespace

TEST(ConverterSocket, SameTypeWithoutFilterPassesThrough) {
    auto source = Source(Ramp(100), 2);
    CSoundConverterInputSocket socket(source, CSampleType::kShort, nullptr, 7);
    EXPECT_EQ(socket.GetFrameSize(), 4);
    EXPECT_EQ(ReadShorts(socket, 50, 0), Ramp(100));
    // Passes of 7 frames would need 8 reads for these 50; a single read shows that the request
    // goes straight to the source.
    EXPECT_EQ(source->fReads, 1);
}

TEST(ConverterSocket, ConvertsInPassesAndStopsAtTheEnd) {
    auto source = Source({16384, -16384, 0, 8192, 4096}, 1);
    // Five frames in passes of two end with a pass of one, so the read must stop short of the ten
    // asked for.
    CSoundConverterInputSocket socket(source, CSampleType::kFloat, nullptr, 2);
    std::vector<float> out(10, 9.0f);
    EXPECT_EQ(socket.Read(out.data(), 10, 0), 5);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 5),
              (std::vector<float>{0.5f, -0.5f, 0.0f, 0.25f, 0.125f}));
    EXPECT_EQ(socket.GetFrameCount(), 5);
}

// 1000 frames in 4 chunks of 256: reads anywhere, in any order, equal the
// source; past the end they are short or empty.
TEST(ChunkyBuffer, ReadsInAnyOrderEqualTheSource) {
    const std::vector<SInt16> ramp = Ramp(1000);
    TRackPtr<CSoundChunkyInputBuffer> buffer(new CSoundChunkyInputBuffer(Source(ramp), 4, 256));
    struct Read {
        SInt32 position, frames, expected;
    };
    // The reads at 900, 1000 and 1200 meet or pass the end at 1000. The one at 10 covers three
    // chunks, and the one at 255 takes the last frame of one chunk and the first of the next.
    for (const Read& r : {Read{0, 10, 10}, Read{900, 300, 100}, Read{1000, 5, 0}, Read{1200, 5, 0},
                          Read{10, 700, 700}, Read{255, 2, 2}, Read{700, 100, 100}, Read{0, 1000, 1000}}) {
        SInt32 got = 0;
        const std::vector<SInt16> out = ReadShorts(*buffer, r.frames, r.position, &got);
        ASSERT_EQ(got, r.expected) << r.position;
        // The start is held at 1000 so that the read at 1200 does not form an iterator beyond the
        // ramp's end.
        EXPECT_TRUE(std::equal(out.begin(), out.end(), ramp.begin() + std::min(r.position, 1000))) << r.position;
    }
}

TEST(ChunkyBuffer, ChunksBeyondTheEndsAreSilence) {
    // 3000 frames in 12 chunks, a window of 4.
    TRackPtr<CSoundChunkyInputBuffer> buffer(new CSoundChunkyInputBuffer(Source(Ramp(3000)), 4, 256));
    // Each check asks for its chunk again instead of keeping the pointer, as the window holds only
    // 4 of the 12 chunks.
    auto chunk = [&](SInt32 i) { return reinterpret_cast<const SInt16*>(buffer->DerefChunk(i)); };
    for (SInt32 outside : {-1, -2, 12, 13}) {
        const SInt16* p = chunk(outside);
        EXPECT_TRUE(std::all_of(p, p + 256, [](SInt16 s) { return s == 0; })) << outside;
    }
    // The last chunk holds the source's tail, then silence; its neighbours sit beside it.
    const SInt16* last = chunk(11);
    // Chunk 11 begins at frame 2816, which holds 2817. It has 3000 - 2816 = 184 real frames, so
    // index 183 is the last of them and index 184 is already silence.
    EXPECT_EQ(last[0], 11 * 256 + 1);
    EXPECT_EQ(last[3000 - 11 * 256 - 1], 3000);
    EXPECT_EQ(last[3000 - 11 * 256], 0);
    EXPECT_EQ(last[-1], 11 * 256);
    EXPECT_EQ(chunk(5)[0], 5 * 256 + 1);
    EXPECT_EQ(chunk(5)[-1], 5 * 256);
    EXPECT_EQ(chunk(5)[256], 6 * 256 + 1);
}

TEST(ChunkyBuffer, ASourceEndingEarlyIsPaddedAndShortened) {
    TRackPtr<CSoundChunkyInputBuffer> buffer(new CSoundChunkyInputBuffer(Source(Ramp(500), 1, 44100, 1000), 4, 64));
    // The read that meets the early end was cut by the announced length: it
    // is padded with silence; from then on the true length holds.
    SInt32 got = 0;
    const std::vector<SInt16> out = ReadShorts(*buffer, 100, 450, &got);
    ASSERT_EQ(got, 100);
    // Index 49 is frame 499, the last one the source really has.
    EXPECT_EQ(out[49], 500);
    EXPECT_TRUE(std::all_of(out.begin() + 50, out.end(), [](SInt16 s) { return s == 0; }));
    EXPECT_EQ(buffer->GetFrameCount(), 500);
    EXPECT_EQ(ReadShorts(*buffer, 100, 450, &got).size(), 50u);
}

TEST(PushSound, ConvertsRateAndTypeAndWritesEveryFrame) {
    auto source = Source(std::vector<SInt16>(2 * 44100, 8192), 2, 44100);
    TRackPtr<RecordingSoundSink> sink(new RecordingSoundSink(CSoundTraits(CSampleType::kFloat, 2, 48000)));
    struct Count : CDataSocket::Progress {
        void Advance(SInt32 frames) override { total += frames; }
        SInt64 total = 0;
    } progress;
    source->PushSoundTo(sink, 16384, &progress);
    // One second of stereo at 44100 Hz becomes 48001 frames, and a frame of two floats takes 8
    // bytes.
    ASSERT_EQ(sink->received.size(), size_t(48001) * 8);
    EXPECT_EQ(progress.total, 48001);
    EXPECT_EQ(sink->flushes, std::vector<bool>{false});
    const float* frames = reinterpret_cast<const float*>(sink->received.data());
    // 8192 reads as 8192 / 32768 = 0.25. The middle of the sound is checked because near its ends
    // the filter also takes in silence.
    EXPECT_NEAR(frames[2 * 24000], 0.25, 1e-3);
    EXPECT_NEAR(frames[2 * 24000 + 1], 0.25, 1e-3);
}

TEST(PushSound, UnequalChannelsAreRefused) {
    TRackPtr<RecordingSoundSink> sink(new RecordingSoundSink(CSoundTraits(CSampleType::kShort, 2, 44100)));
    try {
        Source(Ramp(10), 1)->PushSoundTo(sink, 4096, nullptr);
        FAIL() << "mono into stereo";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    // The refusal has to come before the first write, so the sink has received nothing.
    EXPECT_TRUE(sink->received.empty());
}

TEST(PushSound, AShortSourceEndsThePumpFlushed) {
    auto source = Source(Ramp(300), 1, 44100, 1000);
    TRackPtr<RecordingSoundSink> sink(new RecordingSoundSink(CSoundTraits(CSampleType::kShort, 1, 44100)));
    source->PushSoundTo(sink, 200, nullptr);
    EXPECT_EQ(sink->received.size(), 600u);
    // The source announces 1000 frames but holds 300. A buffer of 200 bytes takes 100 mono shorts,
    // so three writes empty it and the pump ends there.
    EXPECT_EQ(sink->positions, (std::vector<SInt32>{0, 100, 200}));
    EXPECT_EQ(sink->flushes, std::vector<bool>{false});
}

TEST(PushData, FrameSizesMustAgree) {
    TRackPtr<RecordingSoundSink> sink(new RecordingSoundSink(CSoundTraits(CSampleType::kFloat, 1, 44100)));
    try {
        Source(Ramp(10), 1)->PushDataTo(sink, 64, nullptr);
        FAIL() << "2-byte frames into 4-byte frames";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    // The sink's rate differs from the source's 44100 Hz, yet the push goes through: only the
    // frame sizes, 2 bytes each, have to match.
    TRackPtr<RecordingSoundSink> same(new RecordingSoundSink(CSoundTraits(CSampleType::kShort, 1, 8000)));
    Source(Ramp(10), 1)->PushDataTo(same, 5, nullptr);
    EXPECT_EQ(same->received.size(), 20u);
    // Five bytes are no whole number of 2-byte frames and count as 3 frames, so the ten frames go
    // out as 3, 3, 3 and 1.
    EXPECT_EQ(same->positions, (std::vector<SInt32>{0, 3, 6, 9}));
}
