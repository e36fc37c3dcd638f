/*
 * Checks the multiplexer in two ways: small tables of expected values for its sector timing, pack
 * headers and padding, and whole runs whose output is read back with ffprobe and ffmpeg. In a
 * whole run, elementary streams from the fixture pass through file-backed data streams into one
 * video and one audio input, and the muxer writes its sectors to a sink in memory. Inputs, output
 * and any report client are attached before Prepare, and Mux follows it. The bytes are checked
 * first at fixed offsets, then saved to a file for the outside tools.
 */
#include "src/media/streams/BitIO.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerDataStream.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerInputPCMAudio.h"
#include "src/media/streams/CMuxerOutput.h"
#include "tests/media/MPEGStreamFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

class FileDataStream : public CMuxerDataStream {
public:
    explicit FileDataStream(const std::string& path) : CMuxerDataStream(65536), fIn(path, std::ios::binary) {}
    // On entry count is the room in the buffer, on return the bytes delivered. The end of the file
    // is no error: the last read comes back short and later ones give 0. A file that could not be
    // opened also reads as empty.
    long ReadData(void* buffer, long& count) override {
        fIn.read(static_cast<char*>(buffer), count);
        count = static_cast<long>(fIn.gcount());
        return 0;
    }

private:
    std::ifstream fIn;
};

class SectorSink : public CMuxerOutput {
public:
    long PutData(const void* data, long count) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        sizes.push_back(count);
        // The bytes are copied, so the sink does not depend on the caller's buffer after the call
        // returns.
        stream.insert(stream.end(), bytes, bytes + count);
        return 0;
    }
    Bytes stream;
    std::vector<long> sizes;
};

struct Report {
    MuxerInfoType type;
    long bytes, streamID;
    SInt64 scr, dts, pts;
    long flags;
};

class ReportRecorder : public CMuxerInfoClient {
public:
    // The fifth and eighth arguments stay unnamed because the checks here do not need them.
    void AddMuxerInfo(MuxerInfoType type, long bytes, long streamID, SInt64 scr, SInt64, SInt64 dts, SInt64 pts, long,
                      long flags) override {
        reports.push_back({type, bytes, streamID, scr, dts, pts, flags});
    }
    std::vector<Report> reports;
};

class Muxing : public MPEGStreamFixture {
protected:
    void Save(const Bytes& data, const std::string& name) {
        // The stream is closed when the function returns, so the file is complete before a tool is
        // run on it.
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }

    // Every pack begins a sector of the given size.
    static void ExpectOnePackPerSector(const Bytes& data, long sector) {
        // A whole number of sectors is needed first: it keeps the four-byte look at each sector
        // start inside the data. Empty data passes. A failed ASSERT leaves this helper but not the
        // test that called it.
        ASSERT_EQ(data.size() % static_cast<size_t>(sector), 0u);
        for (size_t at = 0; at < data.size(); at += static_cast<size_t>(sector))
            ASSERT_TRUE(data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1 && data[at + 3] == 0xBA) << at;
    }

    // Per stream index: the probe's packets have non-decreasing decoding times.
    void ExpectProbeReadsBack(const std::string& path, const std::map<std::string, std::string>& codecs,
                              const std::map<std::string, size_t>& frames, double seconds) {
        auto streams = Probe(path, "stream");
        ASSERT_EQ(streams.size(), codecs.size());
        std::map<std::string, std::string> indexOfCodec;
        // Streams are matched by codec name, not by position, so the checks do not depend on the
        // order in which the probe lists them. The keys of codecs serve as the set of allowed
        // names.
        for (auto& s : streams) {
            ASSERT_TRUE(codecs.count(s["codec_name"])) << s["codec_name"];
            indexOfCodec[s["codec_name"]] = s["index"];
        }
        auto packets = Probe(path, "packet");
        std::map<std::string, double> lastDTS;
        std::map<std::string, double> firstPTS;
        std::map<std::string, size_t> counts;
        for (auto& p : packets) {
            const std::string& index = p["stream_index"];
            counts[index] += 1;
            // The probe prints N/A for a missing time stamp, and std::stod would throw on that
            // text. Such packets still count as frames.
            if (p["dts_time"] != "N/A") {
                double dts = std::stod(p["dts_time"]);
                if (lastDTS.count(index)) {
                    EXPECT_GE(dts, lastDTS[index]) << "stream " << index;
                }
                lastDTS[index] = dts;
            }
            if (p["pts_time"] != "N/A") {
                double pts = std::stod(p["pts_time"]);
                // The smallest value is kept rather than the first, because packets come in
                // decoding order and a later one may be presented earlier.
                if (!firstPTS.count(index) || pts < firstPTS[index]) firstPTS[index] = pts;
            }
        }
        for (auto& [codec, count] : frames) {
            std::string index = indexOfCodec[codec];
            // A codec without packets gets a count of 0 from the map and so fails here against its
            // expected number.
            EXPECT_EQ(counts[index], count) << codec;
        }
        // Pictures carry time stamps at GOP starts only, so the probe's duration
        // of the whole stream is the measure of its length.
        std::string duration = Run("timeout 120 ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
        // std::atof gives 0 for text that is no number, so a failed probe ends in a mismatch, with
        // its output shown, and not in an exception.
        EXPECT_NEAR(std::atof(duration.c_str()), seconds, 0.1) << duration;
        // The streams start together.
        if (firstPTS.size() == 2) {
            EXPECT_NEAR(firstPTS.begin()->second, firstPTS.rbegin()->second, 0.15);
        }
        // ffmpeg decodes the whole stream without complaint.
        std::string errors = Run("timeout 120 ffmpeg -nostdin -v error -i '" + path + "' -f null -");
        EXPECT_EQ(errors, "");
    }

    // Counts the packets of all streams in the file, which equals the frame count for the
    // elementary streams passed in, where the probe gives one packet per frame.
    size_t CountFrames(const std::string& path) { return Probe(path, "packet").size(); }
};

TEST(MuxerTiming, SectorTimesAndPackHeaders) {
    struct Case {
        long bytesPerSecond, sectorBytes;
        SInt64 sectorTime;
        MuxerFormat format;
        unsigned long packHeader, rate;
    };
    // Sector times are in ticks of 27 MHz, rounded: 2048 / 1260000 s is 43885.7 ticks, so 43886,
    // and 2352 / 176400 s is exactly 360000. The rate field counts units of 50 bytes per second:
    // 1260000 / 50 = 25200.
    const Case cases[] = {{1260000, 2048, 43886, muxerFormat_MPEG2, 14, 25200},
                          {176400, 2352, 360000, muxerFormat_MPEG1, 12, 3528},
                          {348600, 2324, 180000, muxerFormat_MPEG1, 12, 6972}};
    for (const Case& c : cases) {
        CMuxer muxer(c.bytesPerSecond, c.sectorBytes);
        muxer.SetMPEGFormat(c.format);
        EXPECT_EQ(muxer.GetSectorTime(), c.sectorTime);
        Bytes header(20, 0);
        BitIO io(header.data(), header.size());
        muxer.GeneratePackHeader(io, 0);
        EXPECT_EQ(io.GetBytePosition(), c.packHeader);
        BitIO in(header.data(), header.size());
        // The rate follows the start code and the clock reference. These take 4 + 5 bytes in
        // MPEG-1, where a marker bit then precedes the rate, and 4 + 6 bytes in MPEG-2, where the
        // rate starts on the byte.
        in.SetBytePosition(c.format == muxerFormat_MPEG1 ? 9 : 10);
        in.SkipBits(c.format == muxerFormat_MPEG1 ? 1 : 0);
        EXPECT_EQ(in.GetBits(22), c.rate);
    }
}

TEST(MuxerTiming, PaddingPackets) {
    struct Case {
        MuxerFormat format;
        long size;
        Bytes start;
    };
    // The start code and the length field take six bytes, so a packet of 8 states a length of 2
    // and one of 9 a length of 3.
    const Case cases[] = {{muxerFormat_MPEG1, 7, {0, 0, 0, 0}},
                          {muxerFormat_MPEG1, 8, {0, 0, 1, 0xBE, 0, 2, 0xFF, 0x0F}},
                          {muxerFormat_MPEG1, 9, {0, 0, 1, 0xBE, 0, 3, 0x0F, 0xFF, 0xFF}},
                          {muxerFormat_MPEG2, 8, {0, 0, 1, 0xBE, 0, 2, 0xFF, 0xFF}}};
    for (const Case& c : cases) {
        CMuxer muxer(176400, 2352);
        muxer.SetMPEGFormat(c.format);
        Bytes data(16, 0);
        BitIO io(data.data(), data.size());
        muxer.GeneratePaddingPacket(io, c.size);
        // A gap of 7 bytes gets no packet: the position stays at 0 and the buffer keeps its zeros.
        // From 8 on, the packet fills the requested size exactly.
        EXPECT_EQ(io.GetBytePosition(), static_cast<unsigned long>(c.size > 7 ? c.size : 0));
        EXPECT_EQ(Bytes(data.begin(), data.begin() + static_cast<long>(c.start.size())), c.start);
    }
}

TEST_F(Muxing, VideoCDSystemStreamReadsBack) {
    StreamSet streams = MakeVideoCDStreams();
    // The data streams, inputs, sink and recorder are declared before the muxer, which gets
    // pointers to them; locals are destroyed in reverse order, so they outlive it.
    FileDataStream video(streams.video), audio(streams.audio);
    CMuxerInputMPEG1Video videoInput(&video, 0xE0, 1, 46, false, false, 2324, 0);
    CMuxerInputMPEG1Audio audioInput(&audio, 0xC0, 0, 32, 2324, 0);
    SectorSink sink;
    ReportRecorder recorder;
    // The muxer reckons with sectors of 2352 bytes, 75 a second at this rate, while the inputs are
    // set up for 2324 and that is the size that reaches the sink.
    CMuxer muxer(176400, 2352);
    muxer.SetMPEGFormat(muxerFormat_MPEG1);
    // The four bytes of the end code lie within the last sector, as the output must still be a
    // multiple of 2324 bytes.
    muxer.SetDoISOEndCode(1);
    muxer.AddInput(&videoInput);
    muxer.AddInput(&audioInput);
    muxer.SetOutput(&sink);
    muxer.SetInfoClient(&recorder);
    ASSERT_EQ(muxer.Prepare(0, 0), 0);
    ASSERT_EQ(muxer.Mux(), 0);

    ExpectOnePackPerSector(sink.stream, 2324);
    // Two system headers, one per stream, each listing only its stream.
    for (int i = 0; i < 2; ++i) {
        const unsigned char* sector = sink.stream.data() + 2324 * i;
        // The system header follows the 12-byte MPEG-1 pack header. Its length is 6 fixed bytes
        // plus 3 per stream, so 9 for one stream, and the first stream's ID comes 12 bytes into
        // it.
        EXPECT_EQ(sector[12 + 3], 0xBB);
        EXPECT_EQ(sector[12 + 5], 6 + 3);
        EXPECT_EQ(sector[12 + 12], i == 0 ? 0xE0 : 0xC0);
    }
    // The stream ends with the ISO end code.
    EXPECT_EQ(Bytes(sink.stream.end() - 4, sink.stream.end()), (Bytes{0, 0, 1, 0xB9}));
    // Room for the start report, the finish report and at least one between them; it also makes
    // front and back valid below.
    ASSERT_GE(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports.front().type, muxerInfoType_MuxStarted);
    EXPECT_EQ(recorder.reports.back().type, muxerInfoType_MuxFinished);

    Save(sink.stream, "vcd.mpg");
    ExpectProbeReadsBack(Path("vcd.mpg"), {{"mpeg1video", ""}, {"mp2", ""}},
                         {{"mpeg1video", CountFrames(streams.video)}, {"mp2", CountFrames(streams.audio)}}, 1.0);
}

TEST_F(Muxing, DVDProgramStreamReadsBack) {
    StreamSet streams = MakeDVDStreams();
    FileDataStream video(streams.video), audio(streams.audio);
    CMuxerInputMPEG1Video videoInput(&video, 0xE0, 1, 232, false, true, 2048, 0);
    CMuxerInputAC3Audio audioInput(&audio, 0xBD, 1, 58, 2048, 0);
    SectorSink sink;
    ReportRecorder recorder;
    CMuxer muxer(1260000, 2048);
    muxer.SetMPEGFormat(muxerFormat_MPEG2);
    muxer.SetUseNavPacks(true);
    const unsigned char ends[] = {0xE0};
    muxer.AddSequenceEndCodes(1, ends);
    muxer.SetMaxOverrunsPerSecond(100);
    muxer.AddInput(&videoInput);
    muxer.AddInput(&audioInput);
    muxer.SetOutput(&sink);
    muxer.SetInfoClient(&recorder);
    ASSERT_EQ(muxer.Prepare(0, 0), 0);
    ASSERT_EQ(muxer.Mux(), 0);

    ExpectOnePackPerSector(sink.stream, 2048);
    // With navigation packs there is no system header; each navigation slot
    // without a pack from the client is an empty sector flagged so.
    EXPECT_NE(sink.stream[14 + 3], 0xBB);
    size_t navSlots = 0, keyFrames = 0;
    // Starting below zero lets a first sector with clock reference 0 pass the strict comparison.
    SInt64 lastSCR = -1;
    for (const Report& r : recorder.reports) {
        // The start and finish reports stand for no sector, so they are kept out of the clock
        // check and the counts.
        if (r.type != muxerInfoType_MuxNewSector) continue;
        EXPECT_GT(r.scr, lastSCR);
        lastSCR = r.scr;
        if (r.flags & muxerInfoFlag_MissingNavPack) ++navSlots;
        if (r.flags & muxerInfoFlag_KeyFrame) ++keyFrames;
    }
    // The GOPs start at pictures 0, 12 and 24, so the last one holds a single picture.
    EXPECT_EQ(keyFrames, 3u); // 25 pictures in GOPs of 12
    EXPECT_GE(navSlots, keyFrames);

    Save(sink.stream, "dvd.vob");
    ExpectProbeReadsBack(Path("dvd.vob"), {{"mpeg2video", ""}, {"ac3", ""}},
                         {{"mpeg2video", CountFrames(streams.video)}, {"ac3", CountFrames(streams.audio)}}, 1.0);
}

TEST_F(Muxing, DVDProgramStreamWithLinearPCM) {
    StreamSet streams = MakeDVDStreams();
    Run("timeout 120 ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000:duration=1 "
        "-ac 2 -f s16be '" + Path("tone.pcm") + "'");
    // FileDataStream opens its file when constructed, so the tone has to be written before this
    // line.
    FileDataStream video(streams.video), audio(Path("tone.pcm"));
    CMuxerInputMPEG1Video videoInput(&video, 0xE0, 1, 232, false, true, 2048, 0);
    CMuxerInputPCMAudio audioInput(&audio, 48000, 2, 16);
    SectorSink sink;
    CMuxer muxer(1260000, 2048);
    muxer.SetMPEGFormat(muxerFormat_MPEG2);
    muxer.SetMaxOverrunsPerSecond(100);
    muxer.AddInput(&videoInput);
    muxer.AddInput(&audioInput);
    muxer.SetOutput(&sink);
    ASSERT_EQ(muxer.Prepare(0, 0), 0);
    ASSERT_EQ(muxer.Mux(), 0);
    ExpectOnePackPerSector(sink.stream, 2048);
    // Without navigation packs one system header lists both streams.
    EXPECT_EQ(sink.stream[14 + 3], 0xBB);
    // One header now lists two streams, each taking 3 bytes after the 6 fixed ones. The offset is
    // 14 because MPEG-2 pack headers are that long.
    EXPECT_EQ(sink.stream[14 + 5], 6 + 6);
    Save(sink.stream, "lpcm.vob");
    auto probed = Probe(Path("lpcm.vob"), "stream");
    ASSERT_EQ(probed.size(), 2u);
    // Either order of streams is accepted; if neither is pcm_dvd, the next check fails.
    auto& pcm = probed[0]["codec_name"] == "pcm_dvd" ? probed[0] : probed[1];
    EXPECT_EQ(pcm["codec_name"], "pcm_dvd");
    EXPECT_EQ(pcm["sample_rate"], "48000");
    EXPECT_EQ(pcm["channels"], "2");
    // The decoded sound is the tone's whole second.
    std::string decoded = Run("timeout 120 ffmpeg -nostdin -v error -i '" + Path("lpcm.vob") +
                              "' -map 0:a -f s16be '" + Path("back.pcm") + "'");
    EXPECT_EQ(decoded, "");
    // Linear PCM is not compressed, so the decoded sound must equal the source byte for byte; a
    // lost sample, a swapped channel or padding taken for sound would show here.
    EXPECT_EQ(ReadFile("back.pcm"), ReadFile("tone.pcm"));
}

} // namespace
