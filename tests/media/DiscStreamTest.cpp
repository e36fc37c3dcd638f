// Streams for the video discs, made the way a conversion makes them: a pass
// of the pipeline whose last stage multiplexes ffmpeg's elementary streams
// with a disc preset. The disc tools take them: the Video CD imager and its
// reader for the Video CD and Super Video CD streams, the DVD authoring tool
// and a DVD lister for the DVD streams, whose navigation packs must fall
// where our unit records say.
#include "src/foundation/threads/LXThread.h"
#include "tests/media/StageThreads.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/pipeline/CMediaConsumerCallback.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaConverterDataConsumer.h"
#include "src/media/pipeline/CMediaConverterSupervisor.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaMuxerMulti.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/pipeline/CMediaProducer.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsSVCD.h"
#include "src/media/streams/TMediaSettingsVCD.h"
#include "tests/media/MPEGStreamFixture.h"
#include "tests/support/FailureCode.h"
#include "src/media/streams/BitIO.h"
#include "src/media/streams/CMuxer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Reads an elementary file into its queue pair.
class FileProducer : public CMediaProducer {
public:
    FileProducer(const std::string& path, MediaEncoderBufferType type) : fPath(path), fType(type) {}
    OSStatus Produce() override {
        std::ifstream in(fPath, std::ios::binary);
        std::vector<char> chunk(65536);
        while (in.read(chunk.data(), std::streamsize(chunk.size())) || in.gcount() > 0)
            fQueues->WriteData(chunk.data(), long(in.gcount()), fType, false);
        fQueues->FlushWriteBuffer();
        fQueues->WriteEOD();
        return 0;
    }

private:
    std::string fPath;
    MediaEncoderBufferType fType;
};

class FileConsumer : public CMediaConverterDataConsumer {
public:
    explicit FileConsumer(const std::string& path) : fOut(path, std::ios::binary) {}
    void ConsumeData(const void* data, SInt32 length) override {
        fOut.write(static_cast<const char*>(data), length);
        sizes.push_back(length);
    }
    std::vector<SInt32> sizes;

private:
    std::ofstream fOut;
};

// Keeps the unit records as the conversion driver does.
class UnitRecorder : public CMediaMuxerNV_PCKClient {
public:
    void PutNV_PCK_Info(const NV_PCK_Info& info) override { information.AddMediaInformation(info); }
    CMediaInformation information;
};

// Stands in for the DVD authoring between the passes: from the first pass's
// unit records it makes the navigation packs of the second, empty but for
// their pack header (the unit's clock), system header and the PCI and DSI
// packets that an authoring tool fills in.
class NavPackMaker : public CMediaMuxerNV_PCKClient {
public:
    explicit NavPackMaker(const CMediaInformation& units) : fUnits(units) {}
    bool GetNV_PCK_Data(unsigned char* sector) override {
        NV_PCK_Info unit{};
        if (!fUnits.GetIndMediaInformation(++fNext, unit)) return false;
        std::memset(sector, 0, 2048);
        BitIO io(sector, 2048);
        io.PutUInt32(0x000001BA);
        io.PutBits(2, 1);
        OutputTimeStamp(io, unit.scr);
        io.PutBits(9, unit.scrExtension);
        io.PutBits(1, 1);
        io.PutBits(22, 10080000 / 8 / 50);
        io.PutBits(2, 3);
        io.PutBits(5, 0x1F);
        io.PutBits(3, 0);
        const unsigned char systemHeader[] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x04, 0xE1, 0xFF,
                                              0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
        for (unsigned char b : systemHeader)
            io.PutByte(b);
        io.PutUInt32(0x000001BF);
        io.PutUInt16(0x3D4);
        io.PutByte(0x00);
        sector[1024] = 0x00, sector[1025] = 0x00, sector[1026] = 0x01, sector[1027] = 0xBF;
        sector[1028] = 0x03, sector[1029] = 0xFA, sector[1030] = 0x01;
        return true;
    }

private:
    const CMediaInformation& fUnits;
    long fNext = 0;
};

// A navigation pack of the authoring tool's stream: the unit's first
// presentation time and the sector of its last sector, relative to the pack.
struct NavPack {
    long sector;
    SInt64 startPTM;
    long endAddress;
};

UInt32 Word(const unsigned char* at) {
    return UInt32(at[0]) << 24 | UInt32(at[1]) << 16 | UInt32(at[2]) << 8 | at[3];
}

class DiscStreams : public MPEGStreamFixture {
protected:
    void SetUp() override {
        MPEGStreamFixture::SetUp();
        OSStatus err = LXThread::Init();
        ASSERT_TRUE(err == noErr || err == -50);
    }

    // The pass's stage threads are still on their way out after its cleanup.
    void TearDown() override {
        EXPECT_TRUE(WaitForStageThreadsToEnd()) << "stage threads left behind";
        MPEGStreamFixture::TearDown();
    }

    // One pass: video and audio producers, the multiplexer stage and, given
    // a file name, a consumer writing the stream there (without one, a first
    // pass that only wants the unit records).
    CMediaInformation Multiplex(const TMediaSettingsSystem& preset, const StreamSet& streams, const std::string& out,
                                CMediaMuxerNV_PCKClient* navPacks = nullptr) {
        UnitRecorder units;
        FileConsumer sink(out.empty() ? Path("unused") : out);
        CMediaConverter converter;
        converter.OpenPass(1000);
        auto* video = new FileProducer(streams.video, kMediaBufferMPEGVideo);
        auto* audio = new FileProducer(streams.audio, kMediaBufferAudio);
        SInt64 written = 0;
        auto* muxer = new CMediaMuxerMulti(&preset, 1, &written);
        auto* consumer = out.empty() ? nullptr : new CMediaConsumerCallback(&sink);
        std::vector<CMediaThread*> stages = {video, audio, muxer};
        if (consumer) stages.push_back(consumer);
        for (CMediaThread* stage : stages)
            converter.AddStage(stage);
        CMediaConverterSupervisor* supervisor = converter.GetSupervisor();
        CMediaEncoderBufferQueues* videoQueue = supervisor->MakeNewQueue(65536, 4, kMediaBufferMPEGVideo);
        CMediaEncoderBufferQueues* audioQueue = supervisor->MakeNewQueue(16384, 4, kMediaBufferAudio);
        CMediaEncoderBufferQueues* streamQueue =
            consumer ? supervisor->MakeNewQueue(preset.mux.packetSize * 16, 4, kMediaBufferMultiplexed) : nullptr;
        video->SetQueues(videoQueue);
        audio->SetQueues(audioQueue);
        muxer->SetSrcQueues(videoQueue, CMediaMuxer::kVideoSlot);
        muxer->SetSrcQueues(audioQueue, CMediaMuxer::kAudioSlot);
        muxer->SetDstQueues(streamQueue);
        muxer->SetNV_PCKClient(navPacks ? navPacks : &units);
        if (consumer) consumer->SetQueues(streamQueue);
        for (CMediaThread* stage : stages)
            converter.StartStage(stage);
        EXPECT_EQ(CodeOf([&] { converter.WaitForCompletion(); }), 0);
        converter.Cleanup();
        if (consumer) {
            EXPECT_EQ(written, SInt64(ReadBytes(out).size()));
        }
        return units.information;
    }

    // Two seconds of moving picture of that size and rate, and of tone.
    StreamSet Make(const std::string& name, const std::string& picture, const std::string& videoCodec,
                   const std::string& audioCodec, int hz) {
        StreamSet set{Path(name + ".video"), Path(name + ".audio")};
        Run("timeout 120 ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + picture + ":duration=2 " +
            "-f lavfi -i sine=frequency=440:sample_rate=" + std::to_string(hz) + ":duration=2 -map 0:v " + videoCodec +
            " '" + set.video + "' -map 1:a " + audioCodec + " '" + set.audio + "'");
        return set;
    }

    // Every sector is one pack of the given size; answers the packs' rate
    // field (units of 50 bytes a second).
    long PackRate(const Bytes& data, size_t sector, bool mpeg1) {
        EXPECT_EQ(data.size() % sector, 0u);
        long rate = -1;
        for (size_t at = 0; at + sector <= data.size(); at += sector) {
            const unsigned char* p = data.data() + at;
            if (!(p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA)) {
                ADD_FAILURE() << "no pack header at " << at;
                return -1;
            }
            long r = mpeg1 ? long((p[9] & 0x7F) << 15 | p[10] << 7 | p[11] >> 1) : long(p[10] << 14 | p[11] << 6 | p[12] >> 2);
            if (rate >= 0 && r != rate) ADD_FAILURE() << "rate changes at " << at;
            rate = r;
        }
        return rate;
    }

    // The Video CD imager takes the stream; its reader finds the disc kind
    // and the stream's file holding every sector of it (on a Video CD 2.0
    // behind 30 and before 45 sectors of the imager's own margins).
    void ExpectVideoCDImage(const std::string& stream, const std::string& type) {
        Run("cd '" + Path() + "' && timeout 120 vcdimager -q -t " + type + " -c image.cue -b image.bin '" + stream + "'");
        std::string info = Run("timeout 120 vcd-info -B -c '" + Path("image.cue") + "'");
        EXPECT_NE(info.find(type == "svcd" ? "SVCD detected" : "VCD 2.0 detected"), std::string::npos) << info;
        std::smatch match;
        ASSERT_TRUE(std::regex_search(info, match, std::regex(R"(\] +(\d+) \( +\d+\) +(AVSEQ01|AVSEQ01)\.(DAT|MPG);1)")))
            << info;
        long margins = type == "svcd" ? 0 : (30 + 45) * 2324;
        EXPECT_EQ(std::stol(match[1]), long(ReadBytes(stream).size()) + margins);
    }

    std::vector<NavPack> NavPacks(const std::string& vob) {
        Bytes data = ReadBytes(vob);
        std::vector<NavPack> packs;
        for (size_t at = 0; at + 2048 <= data.size(); at += 2048) {
            const unsigned char* p = data.data() + at;
            if (Word(p + 38) != 0x000001BF || p[44] != 0) continue;
            packs.push_back({long(at / 2048), SInt64(Word(p + 45 + 12)), long(Word(p + 1024 + 7 + 8))});
        }
        return packs;
    }
};

TEST_F(DiscStreams, VideoCDStreamsOfBothStandardsGoOnAVideoCD) {
    struct {
        const char* name;
        MediaSettingsVideoStandard standard;
        const char* picture;
    } cases[] = {
        {"ntsc", mediaSettingsVideoStandard_NTSC, "352x240:rate=30000/1001"},
        {"pal", mediaSettingsVideoStandard_PAL, "352x288:rate=25"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSet streams = Make(c.name, c.picture,
                                 "-c:v mpeg1video -b:v 1150k -minrate 1150k -maxrate 1150k -bufsize 327680 "
                                 "-aspect 4:3 -f mpeg1video",
                                 "-c:a mp2 -b:a 224k -ac 2 -f mp2", 44100);
        TMediaSettingsSystemVCD preset(c.standard, nullptr);
        std::string out = Path(std::string(c.name) + ".mpg");
        CMediaInformation info = Multiplex(preset, streams, out);
        EXPECT_EQ(PackRate(ReadBytes(out), 2324, true), 1411200 / 8 / 50);
        EXPECT_GT(info.GetMediaInformationCount(), 0);
        ExpectVideoCDImage(out, "vcd2");
    }
}

TEST_F(DiscStreams, SuperVideoCDStreamsOfBothStandardsGoOnASuperVideoCD) {
    struct {
        const char* name;
        MediaSettingsVideoStandard standard;
        const char* picture;
    } cases[] = {
        {"ntsc", mediaSettingsVideoStandard_NTSC, "480x480:rate=30000/1001"},
        {"pal", mediaSettingsVideoStandard_PAL, "480x576:rate=25"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSet streams = Make(c.name, c.picture,
                                 "-c:v mpeg2video -b:v 2000k -maxrate 2500k -bufsize 1835008 -aspect 4:3 -g 12 "
                                 "-f mpeg2video",
                                 "-c:a mp2 -b:a 224k -ac 2 -f mp2", 44100);
        TMediaSettingsSystemSVCD preset(c.standard);
        std::string out = Path(std::string(c.name) + ".mpg");
        Multiplex(preset, streams, out);
        EXPECT_EQ(PackRate(ReadBytes(out), 2324, false), 2788800 / 8 / 50);
        ExpectVideoCDImage(out, "svcd");
    }
}

TEST_F(DiscStreams, DVDStreamsGoOnADVDWithTheirUnitsWhereOursAre) {
    struct {
        const char* name;
        MediaSettingsVideoStandard standard;
        const char* picture;
        MediaSettingsAudioFormat audio;
        const char* audioCodec;
        const char* listedFormat;
    } cases[] = {
        {"ntsc", mediaSettingsVideoStandard_NTSC, "720x480:rate=30000/1001", mediaSettingsAudioFormat_AC3,
         "-c:a ac3 -b:a 224k -ac 2 -f ac3", "ac3"},
        {"pal", mediaSettingsVideoStandard_PAL, "720x576:rate=25", mediaSettingsAudioFormat_LPCM,
         "-ac 2 -f s16be", "lpcm"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool ntsc = c.standard == mediaSettingsVideoStandard_NTSC;
        StreamSet streams = Make(c.name, c.picture,
                                 std::string("-c:v mpeg2video -b:v 5000k -maxrate 8000k -bufsize 1835008 -aspect 4:3 -g ") +
                                     (ntsc ? "15" : "12") + " -f mpeg2video",
                                 c.audioCodec, 48000);
        TMediaSettingsSystemDVD preset(c.standard, c.audio, 48000, 2);
        std::string out = Path(std::string(c.name) + ".vob");
        // The first pass only records the units; the second writes the
        // stream with the navigation packs made from them.
        CMediaInformation info = Multiplex(preset, streams, "");
        NavPackMaker maker(info);
        Multiplex(preset, streams, out, &maker);
        EXPECT_EQ(PackRate(ReadBytes(out), 2048, false), 10080000 / 8 / 50);

        std::string dvd = Path(std::string(c.name) + "-dvd");
        std::string format = ntsc ? "NTSC" : "PAL";
        Run("VIDEO_FORMAT=" + format + " timeout 120 dvdauthor -o '" + dvd + "' -t '" + out + "'");
        Run("VIDEO_FORMAT=" + format + " timeout 120 dvdauthor -o '" + dvd + "' -T");
        std::string listing = Run("timeout 120 lsdvd -x '" + dvd + "'");
        std::smatch match;
        ASSERT_TRUE(std::regex_search(listing, match, std::regex(R"(Title: 01, Length: 00:00:(\d\d\.\d+))"))) << listing;
        EXPECT_NEAR(std::stod(match[1]), 2.0, 0.1) << listing;
        EXPECT_NE(listing.find(std::string("Format: ") + (ntsc ? "NTSC" : "PAL")), std::string::npos) << listing;
        EXPECT_NE(listing.find(std::string("Audio: 1, Language: xx - Unknown, Format: ") + c.listedFormat),
                  std::string::npos)
            << listing;
        // The tool's units are ours: the same first sectors, lengths and
        // first pictures.
        std::vector<NavPack> packs = NavPacks(dvd + "/VIDEO_TS/VTS_01_1.VOB");
        ASSERT_EQ(long(packs.size()), info.GetMediaInformationCount());
        NV_PCK_Info unit{};
        for (size_t i = 0; i < packs.size(); ++i) {
            ASSERT_TRUE(info.GetIndMediaInformation(long(i + 1), unit));
            EXPECT_EQ(packs[i].sector, unit.startSector) << i;
            EXPECT_EQ(packs[i].endAddress, unit.sectorCount - 1) << i;
            EXPECT_EQ(packs[i].startPTM, unit.videoStartTime) << i;
        }
        EXPECT_EQ(info.GetSectorCount() * 2048, long(ReadBytes(out).size()));
    }
}

} // namespace
