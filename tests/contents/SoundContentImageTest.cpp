// An audio CD made from two sound files and saved as an image comes back
// as the same tracks when the image is added to a new audio CD; bchunk reads
// the image's sound as the sources; a bin image with its cue sheet adds the
// same way.
#include "tests/contents/ContentsTestSupport.h"

#include "src/contents/sound/CAudioDiscImageTrack.h"
#include "src/disc/kinds/CAddAudioTrackResult.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/UDisc.h"
#include "src/images/CImageFileRecorder.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/foundation/files/CResFile.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "tests/support/FailureCode.h"
#include "resources/Resources.h"

#include <fstream>
#include <functional>
#include <tuple>
#include <sstream>

namespace {

using contentstest::ContentsTest;

struct TrackFacts {
    long pause;
    long sectors;
    std::string isrc;
    std::string title;
    std::string performer;
    bool operator==(const TrackFacts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TrackFacts& t) {
    return out << "{" << t.pause << ", " << t.sectors << ", " << t.isrc << ", " << t.title << ", " << t.performer
               << "}";
}

std::vector<TrackFacts> Facts(CDisc& disc) {
    std::vector<TrackFacts> facts;
    for (short i = 1; i <= disc.GetNumTracks(); ++i) {
        CTrack* track = disc.NthTrack(i);
        unsigned char isrc[16] = {0};
        track->GetISRC(isrc);
        facts.push_back({track->GetTrackPause(), track->GetNumSectors(),
                         std::string(reinterpret_cast<char*>(isrc + 1), isrc[0]), Utf8(disc.GetCDTextInfo(i, 0)),
                         Utf8(disc.GetCDTextInfo(i, 1))});
    }
    return facts;
}

class SoundContentImageTest : public ContentsTest {
protected:
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string Run(const std::string& command) const {
        int status = -1;
        std::string out = RunCommand("cd '" + fFolder + "' && " + command + " 2>&1", &status);
        EXPECT_EQ(status, 0) << command << "\n" << out;
        return out;
    }
    // Sound with silent edges (undithered), so that no fade changes it.
    void MakeSound(const std::string& name, double seconds, int hertz) const {
        Run("sox -D -n -r 44100 -c 2 -b 16 " + name + " synth " + std::to_string(seconds) + " sine " +
            std::to_string(hertz) + " vol 0.5 pad 0.01 0.01");
    }
    // The PCM of a file as sox reads it, 16-bit little-endian.
    std::string Pcm(const std::string& name) const {
        return RunCommand("cd '" + fFolder + "' && sox " + name + " -t raw -e signed -b 16 -L - 2>/dev/null");
    }
    short SaveImage(CDisc& disc, const std::string& name) {
        CImageFileRecorder recorder;
        TFSSpec target(Path(name).c_str());
        short result = recorder.CreateDiscImage(&disc, nullptr, target, DiskImageOptions());
        gRecorder = &fSessionRecorder;
        return result;
    }
    // A cue sheet for bchunk from the image's regions.
    void WriteCue(const std::string& image, const std::string& cue) const {
        CSd2RegionDataArray regions(TFSSpec(Path(image).c_str()));
        std::ofstream out(Path(cue));
        out << "FILE \"" << image << "\" BINARY\n";
        for (long i = 1; i <= regions.GetNumItems(); ++i) {
            SDII_RegionRec region;
            regions.GetArrayItem(&region, i);
            long sector = region.start / 588;
            char line[64];
            std::snprintf(line, sizeof line, "  TRACK %02ld AUDIO\n    INDEX 01 %02ld:%02ld:%02ld\n", i, sector / 4500,
                          sector / 75 % 60, sector % 75);
            out << line;
        }
    }
};

TEST_F(SoundContentImageTest, AnAudioCDSavedAsAnImageComesBackAsTheSameTracks) {
    // Longer than the shortest track a disc takes, which an image pads.
    MakeSound("a.aiff", 4.3, 440);
    MakeSound("b.aiff", 4.1, 660);
    CAudioDisc disc;
    CAddAudioTrackResult result;
    for (const char* name : {"a.aiff", "b.aiff"})
        ASSERT_NE(UDisc::AddAudioTrack(&disc, TFSSpec(Path(name).c_str()), 32000, nullptr, &result), nullptr) << name;
    EXPECT_TRUE(result.GetRejects().empty());
    disc.SetDiscName(TCFString("Artist - Album"));
    disc.NthTrack(1)->SetISRC(reinterpret_cast<const unsigned char*>("\x0cUSABC0500001"));
    disc.NthTrack(2)->SetTrackPause(75);
    disc.SetCDTextInfo(2, 1, TCFString("Guest"));
    ASSERT_EQ(SaveImage(disc, "out.Sd2f"), 0);

    // bchunk's WAV files hold each source over its length, then silence.
    WriteCue("out.Sd2f", "out.cue");
    Run("bchunk -w -s out.Sd2f out.cue t");
    const char* sources[] = {"a.aiff", "b.aiff"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sources[i]);
        std::string source = Pcm(sources[i]), track = Pcm("t0" + std::to_string(i + 1) + ".wav");
        ASSERT_GE(track.size(), source.size());
        EXPECT_TRUE(track.substr(0, source.size()) == source);
        EXPECT_EQ(track.substr(source.size()), std::string(track.size() - source.size(), '\0'));
    }

    CAudioDisc again;
    long added = 0;
    ASSERT_NE(UDisc::AddAudioTrack(&again, TFSSpec(Path("out.Sd2f").c_str()), 32000, &added, nullptr), nullptr);
    EXPECT_EQ(added, 2);
    std::vector<TrackFacts> before = Facts(disc), after = Facts(again);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Utf8(again.GetDiscName()), "Artist - Album");
    EXPECT_EQ(after[1].pause, 75);
    EXPECT_EQ(after[0].isrc, "USABC0500001");
    ASSERT_EQ(SaveImage(again, "again.Sd2f"), 0);
    EXPECT_TRUE(Read("again.Sd2f") == Read("out.Sd2f"));
}

TEST_F(SoundContentImageTest, ABinImageWithItsCueSheetAddsItsTracks) {
    MakeSound("a.aiff", 4.3, 440);
    MakeSound("b.aiff", 4.1, 660);
    // Each track padded to whole sectors; two seconds of silence before the
    // second track's index 1, which the first track's sound takes in.
    Run("sox a.aiff -t raw -e signed -b 16 -L a.raw && sox b.aiff -t raw -e signed -b 16 -L b.raw");
    std::string a = Read("a.raw"), b = Read("b.raw");
    a.resize((a.size() + 2351) / 2352 * 2352, '\0');
    b.resize((b.size() + 2351) / 2352 * 2352, '\0');
    const std::string pregap(2352 * 150, '\0');
    std::ofstream(Path("album.bin"), std::ios::binary) << a << pregap << b;
    const long second = long(a.size() / 2352);
    char cue[512];
    std::snprintf(cue, sizeof cue,
                  "CATALOG 0123456789012\nFILE \"album.bin\" BINARY\n"
                  "  TRACK 01 AUDIO\n    TITLE \"One\"\n    ISRC USABC0500002\n    INDEX 01 00:00:00\n"
                  "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 00 %02ld:%02ld:%02ld\n    INDEX 01 %02ld:%02ld:%02ld\n",
                  second / 4500, second / 75 % 60, second % 75, (second + 150) / 4500, (second + 150) / 75 % 60,
                  (second + 150) % 75);
    std::ofstream(Path("album.cue")) << cue;

    CAudioDisc disc;
    long added = 0;
    ASSERT_NE(UDisc::AddAudioTrack(&disc, TFSSpec(Path("album.bin").c_str()), 32000, &added, nullptr), nullptr);
    ASSERT_EQ(added, 2);
    std::vector<TrackFacts> expected = {{150, second + 150, "USABC0500002", "One", ""},
                                        {0, long(b.size() / 2352), "", "Two", ""}};
    EXPECT_EQ(Facts(disc), expected);
    EXPECT_FALSE(disc.NthTrack(2)->HasPregapData());
    EXPECT_EQ(Utf8(disc.GetDiscName()), "album");
    unsigned char upc[16];
    disc.GetUPC(upc);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(upc + 1), upc[0]), "0123456789012");

    // The image's sound, big-endian as a CD delivers it.
    ASSERT_EQ(SaveImage(disc, "copy.Sd2f"), 0);
    Run("sox -t raw -r 44100 -c 2 -e signed -b 16 -B copy.Sd2f -t raw -e signed -b 16 -L copy.raw");
    std::string copy = Read("copy.raw");
    EXPECT_TRUE(copy.substr(0, a.size() + pregap.size() + b.size()) == a + pregap + b);
}

// The image as a disc of two tracks left it, changed in its resources.
class AudioImageEditTest : public SoundContentImageTest {
protected:
    void SetUp() override {
        SoundContentImageTest::SetUp();
        MakeSound("a.aiff", 4.3, 440);
        MakeSound("b.aiff", 4.1, 660);
        CAudioDisc disc;
        for (const char* name : {"a.aiff", "b.aiff"})
            ASSERT_NE(UDisc::AddAudioTrack(&disc, TFSSpec(Path(name).c_str()), 32000, nullptr, nullptr), nullptr);
        disc.NthTrack(1)->SetISRC(reinterpret_cast<const unsigned char*>("\x0dUSABC05000012"));
        disc.SetUPC(reinterpret_cast<const unsigned char*>("\x0c" "012345678901"));
        ASSERT_EQ(SaveImage(disc, "base.Sd2f"), 0);
    }
    // A copy of the image, its resource fork edited.
    TFSSpec Edited(const std::string& name, const std::function<void()>& edit) {
        Run("cp base.Sd2f " + name + " && cp ._base.Sd2f ._" + name);
        TFSSpec image(Path(name).c_str());
        CResFile fork;
        fork.Specify(image);
        fork.Open(fsRdWrPerm);
        fork.MakeCurrent();
        edit();
        UpdateResFile(fork.GetRefNum());
        fork.DoClose(true);
        return image;
    }
    static void Replace(ResType type, short id, const std::string& bytes) {
        // A removed resource's handle is the caller's to dispose of.
        if (Handle old = Get1Resource(type, id)) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        if (bytes.empty()) return;
        Handle data = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &data, long(bytes.size())), noErr);
        AddResource(data, type, id, nullptr);
    }
};

TEST_F(AudioImageEditTest, TheImageDecidesWhatItsTracksBecome) {
    // Without its disc record a file is a plain sound.
    CAudioDisc plain;
    TFSSpec bare = Edited("bare.sd2f", [] { Replace('KAid', 0, ""); });
    EXPECT_FALSE(UDisc::IsAudioDiscImage(bare, nullptr));
    ASSERT_NE(UDisc::AddAudioTrack(&plain, bare, 32000, nullptr, nullptr), nullptr);
    EXPECT_EQ(plain.GetNumTracks(), 1);
    EXPECT_EQ(dynamic_cast<CAudioDiscImageTrack*>(plain.NthTrack(1)->GetTrackData()), nullptr);

    // Mono or 48000 Hz images are refused whole, the user told already.
    for (auto [name, id, value] : {std::tuple{"mono.Sd2f", short(1002), "\x01" "1"},
                                   std::tuple{"fast.Sd2f", short(1001), "\x05" "48000"}}) {
        SCOPED_TRACE(name);
        CAudioDisc disc;
        TFSSpec image = Edited(name, [&] { Replace('STR ', id, value); });
        EXPECT_EQ(CodeOf([&] { UDisc::AddAudioTrack(&disc, image, 32000, nullptr, nullptr); }), kSilentErr);
        EXPECT_EQ(disc.GetNumTracks(), 0);
        EXPECT_TRUE(fAlerts.AnyTextContains("not 16-bit stereo sound at 44100 Hz"));
    }

    // An "Index 1" marker 11760 frames into a region starts its track there.
    CSd2RegionDataArray regions(TFSSpec(Path("base.Sd2f").c_str()));
    SDII_RegionRec second;
    ASSERT_TRUE(regions.GetRegionFromID(&second, 2));
    TFSSpec indexed = Edited("indexed.Sd2f", [&] {
        CSd2MarkersArray markers;
        SDII_MarkerInfo marker;
        marker.position = second.start + 11760;
        marker.type = 1;
        std::memcpy(marker.name, "\x07Index 1", 8);
        markers.PutMarker(&marker);
        markers.WriteToCurrResFile();
    });
    CAudioDisc disc;
    unsigned char upc[16];
    disc.SetUPC(reinterpret_cast<const unsigned char*>("\x0d" "0123456789012"));
    ASSERT_NE(UDisc::AddAudioTrack(&disc, indexed, 32000, nullptr, nullptr), nullptr);
    ASSERT_EQ(disc.GetNumTracks(), 2);
    EXPECT_EQ(disc.NthTrack(1)->GetTrackPause(), 150);
    EXPECT_EQ(disc.NthTrack(2)->GetTrackPause(), 20);
    EXPECT_TRUE(disc.NthTrack(2)->HasPregapData());
    EXPECT_EQ(disc.NthTrack(2)->GetNumSectors(), (second.end - second.start) / 588 - 20);
    // A 13-character ISRC and a 12-digit UPC are not taken: the disc keeps
    // its own code.
    unsigned char isrc[16];
    disc.NthTrack(1)->GetISRC(isrc);
    EXPECT_EQ(isrc[0], 0);
    disc.GetUPC(upc);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(upc + 1), upc[0]), "0123456789012");

    // An image with no UPC clears the disc's.
    TFSSpec noCode = Edited("nocode.Sd2f", [] { Replace('KAid', 0, std::string(14, '\0')); });
    CAudioDisc cleared;
    cleared.SetUPC(reinterpret_cast<const unsigned char*>("\x0d" "0123456789012"));
    ASSERT_NE(UDisc::AddAudioTrack(&cleared, noCode, 32000, nullptr, nullptr), nullptr);
    cleared.GetUPC(upc);
    EXPECT_EQ(upc[0], 0);
}

} // namespace
