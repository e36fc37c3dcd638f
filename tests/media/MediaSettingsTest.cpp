// The presets of every video-disc format for NTSC and PAL, their saved
// records, comparison, adaptation to a source, and the record of what a
// conversion produced.
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/streams/CMediaSettingsSource.h"
#include "src/media/streams/TMediaSettingsDV.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsSVCD.h"
#include "src/media/streams/TMediaSettingsVCD.h"
#include "src/media/streams/TMediaSettingsVideoStillPicture.h"
#include "tests/support/FailureCode.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// A source file as its description tells of it.
struct FakeSource : CMediaSettingsSource {
    // Left as it is, this is a readable MPEG-2 source of 720x576 at 5 Mbit/s, with no sound and
    // not DV. Each case changes just the fields it is about.
    bool video = true, audio = false, dv = false, fieldFlag = true, wide = false, throws = false;
    OSType media = 'm2s ', videoFormat = 'm2v ', audioFormat = 0;
    long videoRate = 5000000, w = 720, h = 576, sampleRate = 48000, audioRate = 0, channels = 2;

    // Stands for a source file that can't be read. Only the getters that call it fail when throws
    // is set; the picture size and the details of the sound are still given.
    void Check() const {
        if (throws) LException::Throw(-43);
    }
    // The comma runs Check first and then yields the field, so a throwing source never returns a
    // value here.
    bool HasVideo() override { return Check(), video; }
    bool HasAudio() override { return Check(), audio; }
    bool IsDV() override { return dv; }
    OSType GetMediaFormat() override { return Check(), media; }
    OSType GetVideoFormat() override { return Check(), videoFormat; }
    long GetVideoBitRate() override { return Check(), videoRate; }
    void GetVideoSize(long& width, long& height) override { width = w, height = h; }
    bool IsWideScreen() override { return wide; }
    // The result says whether there is a flag at all, which is so for DV sources alone; flag
    // itself is written either way.
    bool GetDVFieldFlag(bool& flag) override {
        flag = fieldFlag;
        return dv;
    }
    OSType GetAudioFormat() override { return audioFormat; }
    long GetAudioSampleRate() override { return sampleRate; }
    long GetAudioBitRate() override { return audioRate; }
    long GetAudioChannels() override { return channels; }
};

// A source of NTSC Video CD size in which the bit rate is the only variable, for probing the limit
// of GetSpeedFactor.
FakeSource MPEG1At(long rate) {
    FakeSource s;
    s.media = 'm1s ';
    s.videoFormat = 'm1v ';
    s.videoRate = rate;
    s.w = 352;
    s.h = 240;
    return s;
}

// The document stream as the records see it.
struct MemoryStream {
    void WriteBlock(const void* data, long count) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    // Reading has its own position, apart from the end where WriteBlock appends, so records can be
    // saved and then loaded from the first one on without rewinding.
    void ReadBlock(void* data, long count) {
        // Tested before anything is copied, so a read that is too long leaves both the caller's
        // data and the position as they were.
        if (at + size_t(count) > bytes_.size()) LException::Throw(-39);
        std::memcpy(data, bytes_.data() + at, size_t(count));
        at += size_t(count);
    }
    Bytes bytes_;
    size_t at = 0;
};

// One row per preset: the numbers the disc formats demand.
struct VideoRow {
    const char* name;
    // Held as the common type, so a preset's numbers must survive the copy out of its own class
    // into plain TMediaSettingsVideo fields.
    TMediaSettingsVideo settings;
    // The frame rate is in thousandths of a frame per second: 29970 is 29.97 and 25000 is 25.
    // Buffer sizes are in bytes, so 47104 is 46 KB and 237568 is 232 KB.
    SInt32 format, width, height, frameRate, bitRate, gop, std, vbv, fieldOrder;
    UInt8 options[5];
};

TEST(MediaSettingsPresets, VideoOfEveryFormatForNTSCAndPAL) {
    const auto ntsc = mediaSettingsVideoStandard_NTSC, pal = mediaSettingsVideoStandard_PAL;
    // GOPs are about half a second for the MPEG disc formats: 15 pictures for NTSC, 12 for PAL.
    // The DV rows keep the default's bit rate, GOP and buffers for both standards, and a still
    // picture is a GOP of one.
    const VideoRow rows[] = {
        {"VCD NTSC", TMediaSettingsVideoVCD(ntsc, nullptr, 50), 2, 352, 240, 29970, 1151600, 15, 47104, 40960, 1, {1, 0, 0, 0, 1}},
        {"VCD PAL", TMediaSettingsVideoVCD(pal, nullptr, 50), 2, 352, 288, 25000, 1151600, 12, 47104, 40960, 1, {1, 0, 0, 0, 1}},
        {"SVCD NTSC", TMediaSettingsVideoSVCD(ntsc), 3, 480, 480, 29970, 2500000, 15, 235520, 229376, 0, {1, 1, 0, 0, 0}},
        {"SVCD PAL", TMediaSettingsVideoSVCD(pal), 3, 480, 576, 25000, 2500000, 12, 235520, 229376, 1, {1, 1, 0, 0, 0}},
        {"DVD NTSC", TMediaSettingsVideoDVD(ntsc), 3, 720, 480, 29970, 8000000, 15, 237568, 229376, 0, {1, 1, 0, 0, 0}},
        {"DVD PAL", TMediaSettingsVideoDVD(pal), 3, 720, 576, 25000, 8000000, 12, 237568, 229376, 1, {1, 1, 0, 0, 0}},
        {"DV NTSC", TMediaSettingsVideoDV(ntsc), 4, 720, 480, 29970, 1151600, 15, 47104, 40960, 1, {1, 0, 1, 0, 0}},
        {"DV PAL", TMediaSettingsVideoDV(pal), 4, 720, 576, 25000, 1151600, 15, 47104, 40960, 1, {1, 0, 1, 0, 0}},
        {"still MPEG-2 PAL", TMediaSettingsVideoStillPicture(mediaSettingsVideoFormat_MPEG2, pal, 704, 576, 9000000, true),
         3, 704, 576, 25000, 9000000, 1, 237568, 229376, 1, {1, 1, 1, 0, 0}},
        {"still MPEG-1 NTSC", TMediaSettingsVideoStillPicture(mediaSettingsVideoFormat_MPEG1, ntsc, 352, 240, 1000000, false),
         2, 352, 240, 29970, 1000000, 1, 47104, 40960, 0, {1, 1, 0, 0, 0}},
        {"default", TMediaSettingsVideo(), 0, 352, 240, 29970, 1151600, 15, 47104, 40960, 1, {1, 0, 1, 0, 0}},
    };
    for (const VideoRow& r : rows) {
        const TMediaSettingsVideo& v = r.settings;
        SCOPED_TRACE(r.name);
        EXPECT_EQ(v.GetKind(), mediaSettingsType_Video);
        EXPECT_EQ(v.format, r.format);
        EXPECT_EQ(v.width, r.width);
        EXPECT_EQ(v.height, r.height);
        EXPECT_EQ(v.frameRate, r.frameRate);
        EXPECT_EQ(v.bitRate, r.bitRate);
        EXPECT_EQ(v.gopLength, r.gop);
        // A GOP of one picture has no further anchor pictures, so its distance is 0; the longer
        // ones here have an anchor every third picture.
        EXPECT_EQ(v.anchorDistance, r.gop == 1 ? 0 : 3);
        EXPECT_EQ(v.stdBufferSize, r.std);
        EXPECT_EQ(v.vbvBufferSize, r.vbv);
        EXPECT_EQ(v.fieldOrder, r.fieldOrder);
        const UInt8 options[5] = {v.encoderOption1, v.encoderOption2, v.encoderOption3, v.encoderOption4,
                                  v.encoderOption5};
        EXPECT_EQ(std::memcmp(options, r.options, 5), 0);
        EXPECT_EQ(v.wideScreen, 0);
        // 0xE0 is the first of the MPEG video stream numbers.
        EXPECT_EQ(v.streamID, 0xE0);
    }
    // Every standard but NTSC is PAL.
    EXPECT_EQ(TMediaSettingsVideoDVD(MediaSettingsVideoStandard(7)).height, 576);
    // The unknown standard 7 isn't just treated as PAL, it is stored as PAL, so later comparisons
    // see a known value.
    EXPECT_EQ(TMediaSettingsVideoDVD(MediaSettingsVideoStandard(7)).standard, pal);
}

TEST(MediaSettingsPresets, AudioAndMultiplexOfEveryFormat) {
    struct AudioRow {
        const char* name;
        TMediaSettingsAudio a;
        // For uncompressed sound the bit rate is rate × channels × 16 bits: 48000 × 2 × 16 =
        // 1536000 for LPCM and 32000 × 2 × 16 = 1024000 for DV. AC-3 starts from 224000 even with
        // six channels.
        SInt32 format, rate, channels, bitRate, padding, std, option;
    } audio[] = {
        {"VCD", TMediaSettingsAudioVCD(), 3, 44100, 2, 224000, 20, 4096, 0},
        {"SVCD", TMediaSettingsAudioSVCD(), 3, 44100, 2, 224000, 0, 4096, 1},
        {"DVD LPCM", TMediaSettingsAudioDVD(mediaSettingsAudioFormat_LPCM, 48000, 2), 1, 48000, 2, 1536000, 0, 59392, 0},
        {"DVD AC-3", TMediaSettingsAudioDVD(mediaSettingsAudioFormat_AC3, 48000, 6), 2, 48000, 6, 224000, 0, 59392, 0},
        {"DVD MPEG", TMediaSettingsAudioDVD(mediaSettingsAudioFormat_MPEG, 48000, 2), 3, 48000, 2, 224000, 0, 4096, 0},
        {"DV", TMediaSettingsAudioDV(32000), 4, 32000, 2, 1024000, 0, 4096, 0},
    };
    for (auto& r : audio) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.a.format, r.format);
        EXPECT_EQ(r.a.sampleRate, r.rate);
        EXPECT_EQ(r.a.channels, r.channels);
        EXPECT_EQ(r.a.bitRate, r.bitRate);
        // The layer is 2 in every row, even where the format isn't MPEG audio and has no layers.
        EXPECT_EQ(r.a.layer, 2);
        EXPECT_EQ(r.a.packetPadding, r.padding);
        EXPECT_EQ(r.a.stdBufferSize, r.std);
        EXPECT_EQ(r.a.encoderOption, r.option);
    }
    struct MuxRow {
        const char* name;
        TMediaSettingsMux m;
        // For VCD and SVCD the multiplex rate is sectors × sector size × 8: 75 × 2352 × 8 =
        // 1411200 and 150 × 2324 × 8 = 2788800. The DVD's 10080000 isn't such a product; 600
        // sectors of 2048 bytes would give 9830400.
        SInt32 version, sectors, packet, sector, rate, empty, seqStarts, nav, iso, scr;
    } mux[] = {
        {"default", TMediaSettingsMux(), 0, 0, 2324, 2324, 0, 1, 0, 0, 0, 30000},
        {"VCD", TMediaSettingsMuxVCD(nullptr), 1, 75, 2324, 2352, 1411200, 1, 0, 0, 0, 30000},
        {"SVCD", TMediaSettingsMuxSVCD(), 2, 150, 2324, 2324, 2788800, 0, 1, 0, 1, 86400},
        {"DVD", TMediaSettingsMuxDVD(mediaSettingsAudioFormat_AC3), 2, 600, 2048, 2048, 10080000, 0, 1, 1, 0, 30000},
    };
    for (auto& r : mux) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.m.mpegVersion, r.version);
        EXPECT_EQ(r.m.sectorsPerSecond, r.sectors);
        EXPECT_EQ(r.m.packetSize, r.packet);
        EXPECT_EQ(r.m.sectorSize, r.sector);
        EXPECT_EQ(r.m.muxRate, r.rate);
        EXPECT_EQ(r.m.writeEmptySectors, r.empty);
        EXPECT_EQ(r.m.sequenceHeaderStartsSector, r.seqStarts);
        EXPECT_EQ(r.m.useNavPacks, r.nav);
        EXPECT_EQ(r.m.isoEndCode, r.iso);
        EXPECT_EQ(r.m.maxSCRDistance, r.scr);
    }
}

TEST(MediaSettingsPresets, SystemPresetsBundleTheirParts) {
    const auto pal = mediaSettingsVideoStandard_PAL;
    TMediaSettingsSystemVCD vcd(pal, nullptr);
    EXPECT_EQ(vcd.systemType, mediaSettingsSystem_VCD);
    // The bundle passes 100 as the last argument, not the 50 of the rows above, and the comparison
    // would notice the difference if it reached a compared field.
    EXPECT_EQ(vcd.video, TMediaSettingsVideoVCD(pal, nullptr, 100));
    EXPECT_EQ(vcd.audio, TMediaSettingsAudioVCD());
    EXPECT_EQ(vcd.mux, TMediaSettingsMuxVCD(nullptr));
    TMediaSettingsSystemDVD dvd(pal, mediaSettingsAudioFormat_LPCM, 48000, 2);
    EXPECT_EQ(dvd.systemType, mediaSettingsSystem_DVD);
    EXPECT_EQ(dvd.audio, TMediaSettingsAudioDVD(mediaSettingsAudioFormat_LPCM, 48000, 2));
    EXPECT_EQ(dvd.mux, TMediaSettingsMuxDVD(mediaSettingsAudioFormat_LPCM));
    TMediaSettingsSystemSVCD svcd(pal);
    EXPECT_EQ(svcd.systemType, mediaSettingsSystem_SVCD);
    EXPECT_EQ(svcd.video, TMediaSettingsVideoSVCD(pal));
    TMediaSettingsSystemDV dv(pal, 48000);
    EXPECT_EQ(dv.systemType, mediaSettingsSystem_DV);
    // DV has no multiplex preset of its own, so the bundle carries the default one.
    EXPECT_EQ(dv.mux, TMediaSettingsMux());
    TMediaSettingsSystem copy;
    // Assigning a DVD bundle to the plain type must bring over its type and parts, since callers
    // may keep any preset as a TMediaSettingsSystem.
    copy = dvd;
    EXPECT_EQ(copy.systemType, dvd.systemType);
    EXPECT_EQ(copy.video, dvd.video);
    EXPECT_EQ(copy.mux, dvd.mux);
    EXPECT_EQ(copy.GetKind(), mediaSettingsType_System);
}

TEST(MediaSettingsPresets, TheSpeedFactorOfAVideoCDSource) {
    struct {
        const char* name;
        FakeSource source;
        // The limit itself still counts as normal speed: 1151600 gives 1, and one bit more gives
        // 2. The factor doesn't grow further with the rate, and an MPEG-2 source gives 1 although
        // its 5000000 is far over the limit.
        long factor;
    } cases[] = {
        {"MPEG-1 at the VCD rate", MPEG1At(1151600), 1},
        {"one bit faster", MPEG1At(1151601), 2},
        {"far faster", MPEG1At(5000000), 2},
        {"MPEG-2 source", FakeSource(), 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TMediaSettings::GetSpeedFactor(&c.source), c.factor);
    }
    FakeSource unreadable = MPEG1At(5000000);
    unreadable.throws = true;
    // The same source would give 2 if it could be read. The exception must not leave
    // GetSpeedFactor; an unreadable source counts as normal speed, as does none at all.
    EXPECT_EQ(TMediaSettings::GetSpeedFactor(&unreadable), 1);
    EXPECT_EQ(TMediaSettings::GetSpeedFactor(nullptr), 1);

    FakeSource fast = MPEG1At(5000000);
    TMediaSettingsSystemVCD doubled(mediaSettingsVideoStandard_NTSC, &fast);
    // At factor 2 the bit rate, both buffers, the sector rate, the multiplex rate and the SCR
    // distance all double: 1151600 becomes 2303200 and 75 sectors become 150. Doubling just some
    // of them would leave a stream that doesn't fit its own multiplex.
    EXPECT_EQ(doubled.video.bitRate, 2303200);
    EXPECT_EQ(doubled.video.stdBufferSize, 94208);
    EXPECT_EQ(doubled.video.vbvBufferSize, 81920);
    EXPECT_EQ(doubled.mux.sectorsPerSecond, 150);
    EXPECT_EQ(doubled.mux.muxRate, 2822400);
    EXPECT_EQ(doubled.mux.maxSCRDistance, 60000);
    // A Video CD preset follows the speed factor of the source it adapts to.
    TMediaSettingsSystemVCD plain(mediaSettingsVideoStandard_NTSC, nullptr);
    // The preset was built without a source and so at factor 1; the doubled numbers below can only
    // come from this call.
    plain.UpdateAllFromFileInfo(&fast, nullptr, mediaSettingsSystem_VCD, false);
    EXPECT_EQ(plain.video.bitRate, 2303200);
    EXPECT_EQ(plain.video.quality, 100);
    EXPECT_EQ(plain.mux.sectorsPerSecond, 150);
}

// The preferences live in a folder of the test's own.
class MediaSettingsAdapted : public ScratchFolderTest {
protected:
    MediaSettingsAdapted() : ScratchFolderTest("kavor-presets") {}
    void SetUp() override {
        // Comes first because the scratch folder has to exist before its path goes into the
        // environment.
        ScratchFolderTest::SetUp();
        const char* old = getenv("XDG_CONFIG_HOME");
        // Copied at once, since the setenv below may invalidate the pointer that getenv returned.
        // The flag beside it tells a variable that was unset from one set to nothing, and TearDown
        // has to restore these differently.
        fOldConfig = old ? old : "";
        fHadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
    }
    // The environment belongs to the whole process, so without this the tests that follow would
    // look for their settings in this test's folder.
    void TearDown() override {
        if (fHadConfig)
            setenv("XDG_CONFIG_HOME", fOldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }

    static FakeSource OfSize(long w, long h) {
        FakeSource s;
        s.w = w;
        s.h = h;
        return s;
    }

    // Writes the user's TV standard to the redirected preferences, so a case can set it against
    // the disc's own standard.
    static void SetTVFormat(long format) { CPreferences::SaveNamedSInt32(format, TCFString("tv format")); }

    std::string fOldConfig;
    bool fHadConfig = false;
};

TEST_F(MediaSettingsAdapted, DVDVideoFollowsTheSourcesPicture) {
    constexpr auto ntsc = mediaSettingsVideoStandard_NTSC, pal = mediaSettingsVideoStandard_PAL;
    struct {
        const char* name;
        MediaSettingsVideoStandard disc;
        long w, h;
        // A large picture can change the disc's standard: 768x576 on an NTSC disc gives PAL at 25
        // frames. A small one can't: 384x288 on the same disc becomes 352x240 at 29.97. Width
        // alone separates the last two rows, 384 being small and 386 full size.
        SInt32 format, width, height, frameRate, bitRate, standard;
    } cases[] = {
        {"640x480 becomes full NTSC width", ntsc, 640, 480, 3, 720, 480, 29970, 8000000, ntsc},
        {"768x576 becomes full PAL width", ntsc, 768, 576, 3, 720, 576, 25000, 8000000, pal},
        {"352x480 keeps its half width", ntsc, 352, 480, 3, 352, 480, 29970, 8000000, ntsc},
        {"400x300 changes nothing", ntsc, 400, 300, 3, 720, 480, 29970, 8000000, ntsc},
        // Small pictures are MPEG-2 at the half size of the disc's standard,
        // whatever standard their size suggests.
        {"320x240 on an NTSC disc", ntsc, 320, 240, 3, 352, 240, 29970, 1856000, ntsc},
        {"320x240 on a PAL disc", pal, 320, 240, 3, 352, 288, 25000, 1856000, pal},
        {"384x288 on an NTSC disc", ntsc, 384, 288, 3, 352, 240, 29970, 1856000, ntsc},
        {"352x288 on a PAL disc", pal, 352, 288, 3, 352, 288, 25000, 1856000, pal},
        {"160x120 on an NTSC disc", ntsc, 160, 120, 3, 352, 240, 29970, 1856000, ntsc},
        {"176x144 on a PAL disc", pal, 176, 144, 3, 352, 288, 25000, 1856000, pal},
        {"384x240 is still small", pal, 384, 240, 3, 352, 288, 25000, 1856000, pal},
        {"386x240 is full size", pal, 386, 240, 3, 720, 576, 25000, 8000000, pal},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The preferences' standard is not the disc's.
        SetTVFormat(c.disc == pal ? 1 : 2);
        TMediaSettingsVideo v = TMediaSettingsVideoDVD(c.disc);
        // A value the test sets itself, so finding it afterwards shows that the adaptation leaves
        // the quality alone.
        v.quality = 77;
        FakeSource source = OfSize(c.w, c.h);
        v.UpdateFromFileInfo(&source, mediaSettingsSystem_DVD, false);
        EXPECT_EQ(v.format, c.format);
        EXPECT_EQ(v.width, c.width);
        EXPECT_EQ(v.height, c.height);
        EXPECT_EQ(v.frameRate, c.frameRate);
        EXPECT_EQ(v.bitRate, c.bitRate);
        EXPECT_EQ(v.standard, c.standard);
        EXPECT_EQ(v.quality, 77);
        EXPECT_EQ(v.wideScreen, 0);
    }
}

TEST_F(MediaSettingsAdapted, OnlyADVDAdaptsAndAWideSourceStaysWide) {
    FakeSource wide = OfSize(720, 576);
    wide.wide = true;
    TMediaSettingsVideo v = TMediaSettingsVideoSVCD(mediaSettingsVideoStandard_NTSC);
    TMediaSettingsVideo before = v;
    // The source is wide and of another standard, so a DVD would change twice over. With the SVCD
    // type nothing may change, and neither may it with the DVD type when there is no source.
    v.UpdateFromFileInfo(&wide, mediaSettingsSystem_SVCD, false);
    EXPECT_EQ(v, before);
    v.UpdateFromFileInfo(nullptr, mediaSettingsSystem_DVD, false);
    EXPECT_EQ(v, before);
    v = TMediaSettingsVideoDVD(mediaSettingsVideoStandard_NTSC);
    v.UpdateFromFileInfo(&wide, mediaSettingsSystem_DVD, false);
    EXPECT_EQ(v.wideScreen, 1);
    // The picture of 720x576 turned the NTSC preset into PAL. The field order stays at the NTSC
    // preset's 0, though a fresh PAL preset has 1.
    EXPECT_EQ(v.frameRate, 25000);
    EXPECT_EQ(v.fieldOrder, 0); // kept
    // A DV source's field order, unless the caller keeps its own.
    FakeSource dv = OfSize(720, 576);
    dv.dv = true;
    dv.fieldFlag = false;
    v = TMediaSettingsVideoDVD(mediaSettingsVideoStandard_NTSC);
    // With the last argument true the field order stays 0. The second call repeats this on the
    // same settings with false, and only then does the source decide.
    v.UpdateFromFileInfo(&dv, mediaSettingsSystem_DVD, true);
    EXPECT_EQ(v.fieldOrder, 0);
    v.UpdateFromFileInfo(&dv, mediaSettingsSystem_DVD, false);
    // The numbers run opposite to the flag: a source that reports false gives field order 1.
    EXPECT_EQ(v.fieldOrder, 1);
}

TEST_F(MediaSettingsAdapted, DVDAudioKeepsADVDsAC3Source) {
    struct {
        const char* name;
        OSType format;
        long rate, bitRate, channels;
        // Sound adapts only when it is AC-3 at 48000 Hz and its bit rate isn't too high: 384000
        // passes and 640000 doesn't. The number of channels is no obstacle, as one and six both
        // pass.
        bool adapts;
    } cases[] = {
        {"AC-3 at 44100 Hz", 'ac3 ', 44100, 384000, 2, false},
        {"AC-3 at 640 kbit/s", 'ac3 ', 48000, 640000, 2, false},
        {"AC-3 5.1 at 384 kbit/s", 'ac3 ', 48000, 384000, 6, true},
        {"AC-3 at 64 kbit/s", 'ac3 ', 48000, 64000, 1, true},
        {"MPEG audio", 'm1a ', 48000, 224000, 2, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSource source;
        source.audio = true;
        source.audioFormat = c.format;
        source.sampleRate = c.rate;
        source.audioRate = c.bitRate;
        source.channels = c.channels;
        // Starting from LPCM makes both outcomes visible: a refused source leaves LPCM in place,
        // and an accepted one must replace format, channels and bit rate.
        TMediaSettingsAudio a = TMediaSettingsAudioDVD(mediaSettingsAudioFormat_LPCM, 48000, 2);
        TMediaSettingsAudio before = a;
        a.UpdateFromFileInfo(&source, mediaSettingsSystem_DVD, false);
        if (!c.adapts) {
            EXPECT_EQ(a, before);
            continue;
        }
        EXPECT_EQ(a.format, mediaSettingsAudioFormat_AC3);
        EXPECT_EQ(a.sampleRate, 48000);
        EXPECT_EQ(a.channels, c.channels);
        EXPECT_EQ(a.bitRate, c.bitRate);
        EXPECT_EQ(a.stdBufferSize, 59392);
    }
}

TEST(MediaSettingsRecords, SavedAndLoadedBackBigEndian) {
    TMediaSettingsVideo video = TMediaSettingsVideoDVD(mediaSettingsVideoStandard_PAL);
    video.quality = 100;
    video.streamID = 0xE1;
    video.standard = -2; // 16-bit fields come back sign-extended
    TMediaSettingsAudio audio = TMediaSettingsAudioDVD(mediaSettingsAudioFormat_AC3, 48000, 6);
    MemoryStream stream;
    video.Save(stream);
    audio.Save(stream);
    // The video record takes 50 bytes and the audio record 30, with no header or padding between
    // them. Both sizes are part of the saved format.
    ASSERT_EQ(stream.bytes_.size(), 80u);
    const Bytes head(stream.bytes_.begin(), stream.bytes_.begin() + 14);
    // A 16-bit format of 3, then 32-bit width, height and frame rate, high byte first: 2 × 256 +
    // 208 = 720, 2 × 256 + 64 = 576 and 97 × 256 + 168 = 25000.
    EXPECT_EQ(head, (Bytes{0, 3, 0, 0, 2, 208, 0, 0, 2, 64, 0, 0, 97, 168}));
    // The stream number is the last byte of the video record. The audio record starts right behind
    // it with format 2 and 187 × 256 + 128 = 48000.
    EXPECT_EQ(stream.bytes_[49], 0xE1);
    EXPECT_EQ(Bytes(stream.bytes_.begin() + 50, stream.bytes_.begin() + 56), (Bytes{0, 2, 0, 0, 187, 128}));
    TMediaSettingsVideo videoBack;
    TMediaSettingsAudio audioBack;
    // Records carry no tag, so they must be loaded in the order in which they were saved.
    videoBack.Load(stream);
    audioBack.Load(stream);
    EXPECT_EQ(videoBack, video);
    EXPECT_EQ(audioBack, audio);
    // A short stream fails with its end-of-data code.
    TMediaSettingsAudio more;
    // The two loads used up all 80 bytes, so this one fails at its first read.
    EXPECT_EQ(CodeOf([&] { more.Load(stream); }), -39);
}

TEST(MediaSettingsRecords, TheWideScreenFlagIsComparedButNotSaved) {
    TMediaSettingsVideo narrow = TMediaSettingsVideoDVD(mediaSettingsVideoStandard_NTSC);
    TMediaSettingsVideo wide = narrow;
    wide.wideScreen = 1;
    EXPECT_NE(narrow, wide);
    MemoryStream a, b;
    narrow.Save(a);
    wide.Save(b);
    // Two settings that compare as different give identical records, so the flag has to be kept
    // elsewhere if it is to outlast a save.
    EXPECT_EQ(a.bytes_, b.bytes_);
    TMediaSettingsVideo loaded;
    loaded.wideScreen = 1;
    loaded.Load(a);
    // Load leaves the flag as it was instead of clearing it; whoever loads into used settings
    // keeps their old flag.
    EXPECT_EQ(loaded.wideScreen, 1);
    TMediaSettingsAudio x, y;
    y.encoderOption = 1;
    EXPECT_NE(x, y);
}

NV_PCK_Info Unit(SInt32 start, SInt32 count, SInt64 video, SInt64 audio, SInt64 scr) {
    // The braces zero the fields that aren't set below, so units compare and convert the same from
    // run to run.
    NV_PCK_Info info{};
    info.startSector = start;
    info.sectorCount = count;
    info.videoStartTime = video;
    info.audioStartTime = audio;
    info.scr = scr;
    return info;
}

TEST(MediaInformation, RecordsUnitsAndTheirExtremes) {
    CMediaInformation empty;
    // The caller owns the array. Even with nothing recorded there is a table, holding the one
    // closing entry.
    std::unique_ptr<NV_PCK_Info[]> table(empty.CreateTableInMemory());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0].startSector, 0);
    EXPECT_EQ(empty.GetMediaInformationCount(), 0);

    CMediaInformation info;
    info.AddMediaInformation(Unit(0, 10, 3600, 3000, 100));
    info.AddMediaInformation(Unit(10, 12, 48600, 48000, 40000));
    info.AddMediaInformation(Unit(22, 0, 93600, 94000, 80000)); // the end: times only
    // A unit without sectors isn't counted but still moves the times. Video lasts 93600 - 3600 =
    // 90000 and audio 94000 - 3000 = 91000, while the multiplex duration is the last SCR itself,
    // 80000, without taking off the first unit's 100.
    EXPECT_EQ(info.GetMediaInformationCount(), 2);
    EXPECT_EQ(info.GetSectorCount(), 22);
    EXPECT_EQ(info.GetVideoDuration(), 90000);
    EXPECT_EQ(info.GetAudioDuration(), 91000);
    EXPECT_EQ(info.GetMuxDuration(), 80000);
    table.reset(info.CreateTableInMemory());
    EXPECT_EQ(table[1].startSector, 10);
    // The table has one entry more than the count: the closing one starts where the last unit
    // ends, 10 + 12 = 22, and holds the end times.
    EXPECT_EQ(table[2].startSector, 22);
    EXPECT_EQ(table[2].sectorCount, 0);
    EXPECT_EQ(table[2].scr, 80000);
    EXPECT_EQ(table[2].videoStartTime, 93600);

    NV_PCK_Info out = Unit(-1, -1, -1, -1, -1);
    // Units are numbered from 1, so with two of them both 0 and 3 are out of range. A refused call
    // leaves out untouched, which the -1 values make visible.
    EXPECT_FALSE(info.GetIndMediaInformation(0, out));
    EXPECT_FALSE(info.GetIndMediaInformation(3, out));
    EXPECT_EQ(out.startSector, -1);
    EXPECT_FALSE(info.SetIndMediaInformation(3, Unit(0, 1, 0, 0, 0)));
    // Later times raise the extremes; earlier ones never lower them.
    EXPECT_TRUE(info.SetIndMediaInformation(2, Unit(10, 12, 200000, 48000, 40000)));
    EXPECT_EQ(info.GetVideoDuration(), 200000 - 3600);
    EXPECT_TRUE(info.SetIndMediaInformation(2, Unit(10, 12, 48600, 48000, 40000)));
    // The duration stays at 196400 after the unit goes back to its old time, although the unit
    // itself reads back as 48600. Extremes are kept as they grow and aren't worked out again from
    // the units.
    EXPECT_EQ(info.GetVideoDuration(), 200000 - 3600);
    ASSERT_TRUE(info.GetIndMediaInformation(2, out));
    EXPECT_EQ(out.videoStartTime, 48600);
}

TEST(MediaInformation, AppendingMovesTheUnitsBehindTheSectorsThere) {
    CMediaInformation first, second;
    first.AddMediaInformation(Unit(0, 1000, 3600, 3600, 0));
    for (SInt32 i = 0; i < 3; ++i)
        second.AddMediaInformation(Unit(i * 5, 5, 3600 + i * 45000, 3600, i * 1000));
    first.SetVideoSettings(TMediaSettingsVideoDVD(mediaSettingsVideoStandard_PAL));
    // The three units keep their spacing and move up by the 1000 sectors already there, to 1000,
    // 1005 and 1010. The total becomes 1000 + 15 = 1015.
    first.Append(second);
    EXPECT_EQ(first.GetMediaInformationCount(), 4);
    EXPECT_EQ(first.GetSectorCount(), 1015);
    NV_PCK_Info out{};
    ASSERT_TRUE(first.GetIndMediaInformation(2, out));
    EXPECT_EQ(out.startSector, 1000);
    ASSERT_TRUE(first.GetIndMediaInformation(4, out));
    EXPECT_EQ(out.startSector, 1010);
    // Appending joins the units only: the PAL settings of first remain, though second carries the
    // defaults.
    EXPECT_EQ(first.GetVideoSettings().height, 576);
    CMediaInformation copy;
    copy = first;
    EXPECT_EQ(copy.GetSectorCount(), 1015);
    EXPECT_EQ(copy.GetVideoSettings(), first.GetVideoSettings());
    unsigned char bytes[NV_PCK_Info::kRecordSize];
    NV_PCK_InfoToBytes(out, bytes);
    // The record is stored high byte first: 1010 is 3 × 256 + 242, so byte 2 holds 3 and byte 3
    // holds 242. Byte 43 is the low byte of the video start time, 160 for 93600.
    EXPECT_EQ(bytes[3], 1010 & 0xFF);
    EXPECT_EQ(bytes[2], 1010 >> 8);
    EXPECT_EQ(bytes[43], (3600 + 2 * 45000) & 0xFF);
}

} // namespace
