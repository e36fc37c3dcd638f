// The movie-sound content over movies made at test time by ffmpeg: sizes
// from the sound track and its edit list, samples compared with ffmpeg's own
// decoding, seeking, refusals, compressed movie atoms and the document
// record.
#include "tests/contents/ContentsTestSupport.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/processes/Components.h"
#include "quicktime/Components.h"
#include "quicktime/Movies.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/contents/sound/CDataSound.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/UDisc.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "tests/support/FailureCode.h"
#include "tests/support/TestPaths.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

using contentstest::ContentsTest;

constexpr long kSector = 2352;

// The movies every test reads, made once: two sines, one a channel, in
// several codecs, rates and lengths, with ffmpeg's own decoding of each to
// 16-bit stereo 44100 Hz beside it ("NAME.raw").
struct MovieFixture {
    std::string name;
    double seconds;
    std::string options;
    bool videoFirst = false;
};
const MovieFixture kMovies[] = {
    {"pcm.mov", 2.5, "-c:a pcm_s16be -ar 44100"},
    {"aac.m4a", 2.5, "-c:a aac -ar 44100"},
    {"mono.mov", 2.5, "-ac 1 -c:a pcm_s16le -ar 22050"},
    {"alac.m4a", 1.2, "-c:a alac -ar 48000"},
    {"short.mov", 0.4, "-c:a aac -ar 32000"},
    // Atoms after a video track's need not start on a 4-byte boundary.
    {"film.mp4", 2.5, "-c:v mjpeg -c:a aac -ar 44100", true},
};

// ffmpeg's stereo as the program plays it: a stereo source as it is, a mono
// one whole on both channels (ffmpeg's own "-ac 2" lowers mono by 3 dB).
// One mono output makes the filter graph's split mono for every movie.
const std::string kStereoAsPlayed = "-af 'pan=stereo|FL<FL+FC|FR<FR+FC'";

// Movies made from pcm.mov by editing their movie atom.
struct EditedMovie {
    const char* name;
    const char* job;
};
const EditedMovie kEdited[] = {
    {"edit-one.mov", "edits 1.0:0.5:1"},
    // A short second entry is a stray: the first plays.
    {"edit-stray.mov", "edits 1.0:0.5:1 0.05:2.0:1"},
    {"edit-two.mov", "edits 1.0:0.5:1 0.2:2.0:1"},
    // A second entry that does not lie after the first.
    {"edit-back.mov", "edits 1.0:0.5:1 0.05:1.0:1"},
    {"edit-rate.mov", "edits 0.5:1.0:1.01"},
    {"fast.mov", "edits 1.0:0.5:1.05"},
    {"packed.mov", "edits 1.0:0.5:1"},
};

class SoundQTContentTest : public ContentsTest {
protected:
    static void SetUpTestSuite() {
        ContentsTest::SetUpTestSuite();
        if (!RunCommand("for t in ffmpeg ffprobe python3; do command -v $t >/dev/null || echo $t; done").empty())
            return;
        char pattern[] = "/tmp/kavor-movies-XXXXXX";
        if (!mkdtemp(pattern)) return;
        sMovies = pattern;
        // One ffmpeg run writes every movie, another decodes them all.
        std::string make = "ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=frequency=440:duration=2.5 -f lavfi "
                           "-i sine=frequency=660:duration=2.5 -f lavfi -i testsrc=duration=1:size=64x48 "
                           "-filter_complex '[0][1]amerge=inputs=2,asplit=9[m0][m1][m2][m3][m4][m5][t0][t1][i0]'";
        std::string decode = "ffmpeg -nostdin -loglevel error -y";
        std::string outputs;
        int i = 0;
        for (const MovieFixture& movie : kMovies) {
            char length[32];
            std::snprintf(length, sizeof length, "%.3f", movie.seconds);
            if (movie.videoFirst) make += " -map 2:v";
            make += " -map '[m" + std::to_string(i) + "]' -t " + length + " " + movie.options + " '" +
                    sMovies + "/" + movie.name + "'";
            decode += " -i '" + sMovies + "/" + movie.name + "'";
            outputs += " -map " + std::to_string(i) + ":a -f s16be -ar 44100 " + kStereoAsPlayed + " '" +
                       sMovies + "/" + movie.name + ".raw'";
            ++i;
        }
        make += " -map 2:v -c:v mjpeg '" + sMovies + "/video.mov'";
        make += " -map '[t0]' -map '[t1]' -t 1 -c:a pcm_s16be '" + sMovies + "/twice.mov'";
        // IMA 4:1 sound for a System 7 sound file.
        make += " -map '[i0]' -t 1 -ac 1 -ar 22050 -c:a adpcm_ima_qt '" + sMovies + "/ima.aifc'";
        decode += " -i '" + sMovies + "/ima.aifc'";
        outputs += " -map " + std::to_string(i) + ":a -f s16be -ar 44100 " + kStereoAsPlayed + " '" + sMovies +
                   "/ima.aifc.raw'";
        RunCommand(make);
        RunCommand(decode + outputs);
        // The edited movies, in one run of the atom editor.
        std::string edit = "python3 '" + kavortest::SourceDir() + "/tests/support/movie_atoms.py'";
        for (const EditedMovie& movie : kEdited)
            edit += std::string(" '") + sMovies + "/pcm.mov' '" + sMovies + "/" + movie.name + "' " + movie.job + " +";
        edit += " '" + sMovies + "/packed.mov' '" + sMovies + "/packed.mov' compress zlib";
        RunCommand(edit);
    }
    static void TearDownTestSuite() {
        if (!sMovies.empty()) RunCommand("rm -rf '" + sMovies + "'");
        sMovies.clear();
        ContentsTest::TearDownTestSuite();
    }

    void SetUp() override {
        ContentsTest::SetUp();
        if (sMovies.empty()) GTEST_SKIP() << "ffmpeg, ffprobe or python3 is missing";
    }
    void TearDown() override {
        RegisterMovieComponents();
        ContentsTest::TearDown();
    }

    // A movie of the fixture, copied into the test's folder under name.
    void Take(const std::string& movie, const std::string& name) {
        RunCommand("cp '" + sMovies + "/" + movie + "' '" + Path(name) + "'");
        ASSERT_EQ(access(Path(name).c_str(), R_OK), 0) << movie;
    }
    static std::string Reference(const std::string& movie) {
        return RunCommand("cat '" + sMovies + "/" + movie + ".raw'");
    }
    std::unique_ptr<CDataSoundQT> Content(const std::string& name) {
        auto content = std::make_unique<CDataSoundQT>();
        const TFSSpec file = Spec(name);
        content->UseFSSpec(&file, nullptr);
        return content;
    }
    // The code UseFSSpec throws, 0 when it takes the file.
    SInt32 Refusal(const std::string& name) {
        try {
            Content(name);
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    static std::string ReadAll(CDataSoundQT& content) {
        std::string out(size_t(content.GetNumSectors()) * kSector, '\x55');
        EXPECT_EQ(content.ReadFirstSectors(out.data(), content.GetNumSectors()), noErr);
        return out;
    }
    static double ProbedSeconds(const std::string& movie) {
        return std::stod(RunCommand("ffprobe -v error -select_streams a:0 -show_entries stream=duration -of csv=p=0 '" +
                                    sMovies + "/" + movie + "'"));
    }

    static std::string sMovies;

    // The root mean square of the difference of two 16-bit big-endian
    // streams over their common length, as a fraction of full scale.
    static double RmsDifference(const std::string& a, const std::string& b) {
        const size_t samples = std::min(a.size(), b.size()) / 2;
        double sum = 0;
        for (size_t i = 0; i < samples; ++i) {
            const auto* x = reinterpret_cast<const UInt8*>(a.data() + 2 * i);
            const auto* y = reinterpret_cast<const UInt8*>(b.data() + 2 * i);
            const double d = double(SInt16(ReadBE16(x))) - double(SInt16(ReadBE16(y)));
            sum += d * d;
        }
        return samples ? std::sqrt(sum / double(samples)) / 32768.0 : 1.0;
    }
};

std::string SoundQTContentTest::sMovies;

TEST_F(SoundQTContentTest, SizeAndSamplesFollowTheSoundTrack) {
    for (const MovieFixture& movie : kMovies) {
        SCOPED_TRACE(movie.name);
        Take(movie.name, movie.name);
        auto content = Content(movie.name);
        const SInt64 bytes = content->GetConverter()->GetDataSize().Value();
        // Whole frames of the sound track's length.
        const std::string theirs = Reference(movie.name);
        EXPECT_EQ(bytes, std::llround(movie.seconds * 176400));
        EXPECT_EQ(content->GetNumSectors(), (bytes + kSector - 1) / kSector);
        const std::string ours = ReadAll(*content);
        // A decoder that starts at the first packet played lacks the one
        // before it for its first frame; the rest is ffmpeg's sound.
        EXPECT_LT(RmsDifference(ours, theirs), 0.02);
        constexpr size_t kFirstFrames = 2048 * 4;
        EXPECT_LT(RmsDifference(ours.substr(kFirstFrames), theirs.substr(kFirstFrames)), 0.001);
        // Past the sound the last sector is silence.
        EXPECT_EQ(ours.find_first_not_of('\0', size_t(bytes)), std::string::npos);
        if (movie.seconds == 2.5) {
            EXPECT_EQ(content->GetNumSectors(), 188);
        }
    }
    // The length ffprobe gives a movie with an edit list.
    EXPECT_EQ(Content("aac.m4a")->GetConverter()->GetDataSize(), Int64(std::llround(ProbedSeconds("aac.m4a") * 176400)));
}

TEST_F(SoundQTContentTest, SeekingRestartsAtTheWholeSecond) {
    Take("pcm.mov", "pcm.mov");
    auto content = Content("pcm.mov");
    const std::string whole = ReadAll(*content);
    ASSERT_EQ(whole.size(), 188u * kSector);
    for (long sector : {75L, 80L, 0L, 187L, 80L}) {
        SCOPED_TRACE(sector);
        content->SeekTo(sector);
        const long count = std::min(10L, 188 - sector);
        std::string part(size_t(count) * kSector, '\x55');
        EXPECT_EQ(content->ReadSectors(part.data(), count), noErr);
        EXPECT_TRUE(part == whole.substr(size_t(sector) * kSector, part.size()));
    }
    // At the end there is nothing more to read.
    content->SeekTo(188);
    char sector[kSector];
    EXPECT_EQ(content->ReadSectors(sector, 1), paramErr);
}

TEST_F(SoundQTContentTest, EditListsChooseThePartThatPlays) {
    const std::string source = Reference("pcm.mov");
    struct Case {
        std::string movie;
        long playedBytes; // 0: refused
        long startBytes;
    } cases[] = {
        {"edit-one.mov", 176400, 88200}, {"edit-stray.mov", 176400, 88200}, {"edit-two.mov", 0, 0},
        {"edit-back.mov", 0, 0},         {"edit-rate.mov", 88200, 176400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        Take(c.movie, c.movie);
        if (c.playedBytes == 0) {
            EXPECT_EQ(Refusal(c.movie), 1);
            continue;
        }
        auto content = Content(c.movie);
        EXPECT_EQ(content->GetConverter()->GetDataSize(), Int64(c.playedBytes));
        EXPECT_TRUE(ReadAll(*content).substr(0, size_t(c.playedBytes)) ==
                    source.substr(size_t(c.startBytes), size_t(c.playedBytes)));
    }
    EXPECT_TRUE(fAlerts.Shown().empty());
}

TEST_F(SoundQTContentTest, AnotherRateIsAskedAbout) {
    Take("fast.mov", "fast.mov");
    // The default answer leaves the file out.
    EXPECT_EQ(Refusal("fast.mov"), 1);
    ASSERT_EQ(fAlerts.Shown().size(), 1u);
    EXPECT_EQ(fAlerts.Shown()[0].alertID, CQTSoundConverter::kRateAlert);
    EXPECT_TRUE(fAlerts.AnyTextContains("“fast.mov”"));
    EXPECT_TRUE(fAlerts.AnyTextContains("1.050"));
    fUser.QueueAnswer(1);
    EXPECT_EQ(Content("fast.mov")->GetConverter()->GetDataSize(), Int64(176400));
}

TEST_F(SoundQTContentTest, FilesWithoutOnePlayableSoundAreRefused) {
    Take("pcm.mov", "bought.M4P");
    Take("video.mov", "video.mov");
    Take("twice.mov", "twice.mov");
    WriteFile("text.mov", "not a movie at all");
    EXPECT_EQ(Refusal("bought.M4P"), 1);
    EXPECT_EQ(Refusal("video.mov"), -2009);
    EXPECT_EQ(Refusal("twice.mov"), 1);
    EXPECT_NE(Refusal("text.mov"), 0);
}

TEST_F(SoundQTContentTest, DamagedSoundAndForeignNamesStillPlay) {
    // A name in decomposed form, as other systems write it.
    const std::string decomposed = "Cafe\xCC\x81 \xE2\x80\x93 live.mov";
    Take("pcm.mov", decomposed);
    EXPECT_EQ(Content(decomposed)->GetNumSectors(), 188);
    // Garbage in the middle of the sound data: what decodes plays, the rest
    // is silence or noise, and the track keeps its length.
    Take("aac.m4a", "damaged.m4a");
    RunCommand("printf '%4000s' | tr ' ' '\\377' | dd of='" + Path("damaged.m4a") +
               "' bs=1 seek=30000 conv=notrunc 2>/dev/null");
    auto content = Content("damaged.m4a");
    ASSERT_EQ(content->GetNumSectors(), 188);
    std::string sound(188 * kSector, '\0');
    EXPECT_EQ(content->ReadFirstSectors(sound.data(), 188), noErr);
    EXPECT_LT(RmsDifference(sound.substr(8192, 40000), Reference("aac.m4a").substr(8192, 40000)), 0.001);
}

TEST_F(SoundQTContentTest, ACompressedMovieAtomIsReadThroughItsDecompressor) {
    Take("packed.mov", "packed.mov");
    EXPECT_EQ(Content("packed.mov")->GetConverter()->GetDataSize(), Int64(176400));
    // Without the decompressor the atom stays compressed, its edit list is
    // not found, and a sound track in pieces is refused.
    ComponentDescription zlib{'dcom', 'zlib', 0, 0, 0};
    ASSERT_EQ(UnregisterComponent(FindNextComponent(nullptr, &zlib)), noErr);
    EXPECT_EQ(Refusal("packed.mov"), 1);
}

TEST_F(SoundQTContentTest, TheDocumentRecordReopensTheTrack) {
    Take("short.mov", "song.mov");
    const TFSSpec file = Spec("song.mov");
    const TFSSpec document(Path("doc").c_str());
    {
        std::unique_ptr<CTrackData> content(UTrackData::CreateTrackData(19));
        content->UseFSSpec(&file, nullptr);
        EXPECT_EQ(UTrackData::GetTrackDataType(content.get()), 19);
        content->SetTrackTitle(nullptr);
        content->SetTrackPause(2);
        CKavorSaver saver(document);
        content->Save(saver, 1);
        EXPECT_EQ(saver.GetTrackConfigurationSize(1), CDataSoundQT::kRecordSize);
        saver.ExchangeFiles();
    }
    CResFile resources;
    resources.Specify(document);
    resources.Open(fsRdPerm);
    CKavorSaver reader(&resources, false);
    CDataSoundQT reopened;
    EXPECT_TRUE(reopened.Open(reader, 1));
    EXPECT_TRUE(reopened.RequiresFSSpec(file));
    EXPECT_EQ(reopened.GetTrackPause(), 5);
    EXPECT_EQ(Utf8(reopened.GetCDTextInfo(0)), "song.mov");
    EXPECT_EQ(reopened.GetNumSectors(), 30);
    TCFString name, kind;
    reopened.GetDescription(name, kind, nullptr);
    EXPECT_EQ(Utf8(name), "song.mov");
    EXPECT_FALSE(kind.IsEmpty());
    EXPECT_FALSE(reopened.WasChanged());

    // Without its movie the track asks: skipped, or the opening stopped.
    ASSERT_EQ(unlink(Path("song.mov").c_str()), 0);
    struct Missing {
        SInt16 answer;
        bool stopped;
    } answers[] = {{2, false}, {3, true}};
    for (const Missing& m : answers) {
        SCOPED_TRACE(m.answer);
        CKavorSaver again(&resources, false);
        fUser.QueueAnswer(m.answer);
        CDataSoundQT missing;
        EXPECT_EQ(CodeOf([&] { missing.Open(again, 1); }), 1);
        EXPECT_EQ(again.GetStopOpening(), m.stopped);
        EXPECT_EQ(fAlerts.Shown().back().alertID, 601);
    }
    resources.DoClose(false);
}

// Movie atoms built by hand: a size word, a type, a body.
std::string Word(UInt32 value) {
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}
std::string Atom(const char* type, const std::string& body, UInt32 sizeOverride = 0) {
    return Word(sizeOverride ? sizeOverride : UInt32(8 + body.size())) + type + body;
}
std::string SoundTrack(const std::string& elst, UInt32 trakSize = 0) {
    const std::string hdlr = Atom("hdlr", Word(0) + "mhlr" + "soun" + std::string(12, '\0'));
    return Atom("trak", Atom("tkhd", std::string(84, '\0')) + Atom("edts", elst) + Atom("mdia", hdlr), trakSize);
}
std::string EditList(UInt32 count, int entries) {
    std::string body = Word(0) + Word(count);
    for (int i = 0; i < entries; ++i) body += Word(600) + Word(0) + Word(0x10000);
    return Atom("elst", body);
}

Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST_F(SoundQTContentTest, MovieAtomsAreReadOnlyWithinTheirBounds) {
    // Edit lists of damaged movies: each atom must lie inside its parent and
    // the file.
    struct Case {
        const char* name;
        std::string file;
        bool found;
    } cases[] = {
        {"whole", Atom("moov", SoundTrack(EditList(1, 1))), true},
        {"moov past the file", Atom("moov", SoundTrack(EditList(1, 1)), 0x7FFFFFF0), false},
        {"trak past the moov", Atom("moov", SoundTrack(EditList(1, 1), 0x10000)), false},
        {"elst short of its entries", Atom("moov", SoundTrack(EditList(2, 1))), false},
        {"three entries", Atom("moov", SoundTrack(EditList(3, 3))), false},
        {"a damaged track before a good one",
         Atom("moov", SoundTrack(EditList(2, 1)) + SoundTrack(EditList(1, 1))), true},
        {"cut inside the elst", Atom("moov", SoundTrack(EditList(1, 1))).substr(0, 120), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("crafted.mov", std::string(12, '\0') + c.file);
        CBigFile file(Spec("crafted.mov"), false);
        short count = 0;
        EditListType entries{};
        EXPECT_EQ(ParseEditList(&file, &count, &entries), c.found);
        if (c.found) {
            EXPECT_EQ(entries.entries[0].trackDuration, 600);
        }
    }

    // A compressed movie atom is replaced only by what its sizes promise.
    EnterMovies();
    const std::string inner = Atom("moov", SoundTrack(EditList(1, 1)));
    std::string packed(compressBound(uLong(inner.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(inner.data()), uLong(inner.size())),
              Z_OK);
    packed.resize(packedSize);
    auto compressed = [&](UInt32 plainSize, UInt32 cmvdSize) {
        const std::string cmvd = Word(cmvdSize) + "cmvd" + Word(plainSize) + packed;
        return Atom("moov", Atom("cmov", Atom("dcom", "zlib") + cmvd));
    };
    const UInt32 exact = UInt32(12 + packed.size());
    struct Packed {
        const char* name;
        std::string atom;
        bool replaced;
    } packedCases[] = {
        {"exact", compressed(UInt32(inner.size()), exact), true},
        {"cmvd past the handle", compressed(UInt32(inner.size()), exact + 100), false},
        {"more than the cap", compressed(65u << 20, exact), false},
        {"longer than it unpacks", compressed(UInt32(inner.size()) + 4, exact), false},
        {"shorter than it unpacks", compressed(UInt32(inner.size()) - 4, exact), false},
    };
    for (const Packed& c : packedCases) {
        SCOPED_TRACE(c.name);
        Handle h = DecompressMovie(HandleOf(c.atom));
        const std::string out(*h, size_t(GetHandleSize(h)));
        EXPECT_EQ(out == inner, c.replaced);
        if (!c.replaced) {
            EXPECT_EQ(out.size(), c.atom.size());
        }
        DisposeHandle(h);
    }

    // The word search stops at the buffer's end, even when asked for more.
    const std::string tail = "xxxxmoo";
    long offset = 0;
    UInt32 size = 0;
    EXPECT_FALSE(Find(reinterpret_cast<const UInt8*>(tail.data()), long(tail.size()), 'moov', 0, 4096, &offset, &size));
    const std::string odd = "xyzwvmoov";
    ASSERT_TRUE(Find(reinterpret_cast<const UInt8*>(odd.data()), long(odd.size()), 'moov', 0, 9, &offset, &size));
    EXPECT_EQ(offset, 5);
    EXPECT_EQ(size, 0x797A7776u);
}

// A 'snd ' resource of format 1 with one buffer command, and a sound header
// of the kind encode names (0 standard, 0xFF extended, 0xFE compressed).
std::string SoundResource(UInt8 encode, short channels, UInt32 rate, UInt32 frames, OSType format,
                          short compression, const std::string& data) {
    std::string r = std::string("\0\1\0\1\0\5", 6) + Word(0x80) + std::string("\0\1\x80\x51\0\0", 6) + Word(20);
    r += Word(0);
    if (encode == 0) {
        r += Word(frames) + Word(rate << 16) + Word(0) + Word(0) + char(encode) + char(60);
        return r + data;
    }
    r += Word(UInt32(channels)) + Word(rate << 16) + Word(0) + Word(0) + char(encode) + char(60) + Word(frames);
    r += std::string("\x40\x0D\xAC\x44\0\0\0\0\0\0", 10) + Word(0); // 22050 as an 80-bit number
    if (encode == 0xFF) {
        r += Word(0) + Word(0) + std::string("\0\x10\0\0", 4) + Word(0) + Word(0) + Word(0);
    } else {
        r += Word(format) + Word(0) + Word(0) + Word(0);
        r += std::string{char(compression >> 8), char(compression)} + std::string("\0\0\0\0\0\x10", 6);
    }
    return r + data;
}

TEST_F(SoundQTContentTest, SystemSevenSoundFilesAreImported) {
    // The sound data of ffmpeg's IMA 4:1 file, and bytes for MACE 3:1 and
    // 8-bit sound, whose meaning ffmpeg gives from files written here.
    const std::string aifc = RunCommand("cat '" + sMovies + "/ima.aifc'");
    const size_t ssnd = aifc.find("SSND");
    ASSERT_NE(ssnd, std::string::npos);
    const std::string ima = aifc.substr(ssnd + 16, (ReadBE32(reinterpret_cast<const UInt8*>(&aifc[ssnd + 4])) - 8) / 34 * 34);
    std::string bytes(4000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7919 + i / 3) % 251);
    const std::string comm = std::string("\0\1", 2) + Word(2000) +
                             std::string("\0\x08\x40\x0D\xAC\x44\0\0\0\0\0\0", 12) + "MAC3" + std::string(2, '\0');
    const std::string ssndChunk = "SSND" + Word(UInt32(8 + bytes.size())) + Word(0) + Word(0) + bytes;
    const std::string form = "AIFC" + std::string("COMM") + Word(UInt32(comm.size())) + comm + ssndChunk;
    WriteFile("mace.aifc", "FORM" + Word(UInt32(form.size())) + form);
    const std::string fmt = Word(0x10000000) + std::string("\x01\0\x01\0\x22\x56\0\0\x22\x56\0\0\x01\0\x08\0", 16);
    const std::string riff = "WAVEfmt " + fmt + "data" + std::string(4, '\0') + bytes;
    std::string wav = "RIFF" + riff;
    auto little = [](UInt32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    wav.replace(4, 0, little(UInt32(riff.size())));
    wav.replace(wav.find("fmt ") + 4, 4, little(16));
    wav.replace(wav.find("data") + 4, 4, little(UInt32(bytes.size())));
    WriteFile("eight.wav", wav);
    RunCommand("ffmpeg -nostdin -loglevel error -i '" + Path("mace.aifc") + "' -i '" + Path("eight.wav") +
               "' -map 0:a -f s16be -ar 44100 " + kStereoAsPlayed + " '" + Path("mace.raw") +
               "' -map 1:a -f s16be -ar 44100 " + kStereoAsPlayed + " '" + Path("eight.raw") + "'");
    const std::string stereo = Reference("pcm.mov").substr(0, 44100 * 4 / 2);

    struct Case {
        const char* name;
        std::string resource;
        std::string expected;
    } cases[] = {
        {"ima", SoundResource(0xFE, 1, 22050, UInt32(ima.size() / 34), 'ima4', -1, ima), Reference("ima.aifc")},
        {"mace", SoundResource(0xFE, 1, 22050, 2000, 'MAC3', 3, bytes), RunCommand("cat '" + Path("mace.raw") + "'")},
        {"eight", SoundResource(0, 1, 22050, UInt32(bytes.size()), 0, 0, bytes),
         RunCommand("cat '" + Path("eight.raw") + "'")},
        // More frames than the resource holds: what is there plays.
        {"stereo", SoundResource(0xFF, 2, 44100, 44100, 0, 0, stereo), stereo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".snd";
        FSSpec spec = Spec(name).GetFSSpec();
        FSpCreateResFile(&spec, 'ZAv3', 'sfil', 0);
        const short fork = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(fork, -1);
        AddResource(HandleOf(c.resource), 'snd ', 8000, reinterpret_cast<ConstStr255Param>("\0"));
        CloseResFile(fork);
        // The sound lies in the resource fork: the data fork stays empty.
        ASSERT_EQ(access(Path(name).c_str(), R_OK), 0);
        auto content = Content(name);
        EXPECT_EQ(content->GetConverter()->GetDataSize(), Int64(c.expected.size()));
        const std::string ours = ReadAll(*content);
        EXPECT_LT(RmsDifference(ours, c.expected), 0.001);
    }
}

TEST_F(SoundQTContentTest, BeforeAWriteMovieSoundBecomesAIFFFiles) {
    Take("pcm.mov", "first.mov");
    Take("alac.m4a", "second.m4a");
    CAudioDisc disc;
    // The same movie twice gets a file for each track.
    const char* movies[] = {"first.mov", "second.m4a", "first.mov"};
    for (const char* movie : movies) {
        auto* track = new CCDDATrack(Content(movie).release());
        disc.AddTrack(track, 32000);
    }
    TCFString title("Sine");
    disc.NthTrack(2)->GetTrackData()->SetTrackTitle(&title);
    disc.NthTrack(2)->GetTrackData()->SetTrackPause(75);
    const std::string before = ReadAll(*dynamic_cast<CDataSoundQT*>(disc.NthTrack(1)->GetTrackData()));
    ASSERT_TRUE(UDisc::NeedsToConvertQTAudioTracks(&disc));

    ASSERT_TRUE(UDisc::ConvertQTAudioTracks(&disc, nullptr));
    EXPECT_FALSE(UDisc::NeedsToConvertQTAudioTracks(&disc));
    EXPECT_FALSE(UDisc::ConvertQTAudioTracks(&disc, nullptr));
    const long sectors[] = {188, 90, 188};
    std::set<std::string> files;
    for (short i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        auto* sound = dynamic_cast<CDataSound*>(disc.NthTrack(i)->GetTrackData());
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->IsQTConverted());
        EXPECT_EQ(sound->GetNumSectors(), sectors[i - 1]);
        AudioSpec spec;
        sound->GetAudioSpec(&spec);
        char path[1024];
        spec.file.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof path, path);
        const std::string file = std::string(" '") + path + "'";
        EXPECT_EQ(RunCommand("soxi -c" + file + "; soxi -b" + file + "; soxi -r" + file), "2\n16\n44100\n");
        files.insert(path);
    }
    EXPECT_EQ(files.size(), 3u);
    EXPECT_EQ(Utf8(disc.NthTrack(2)->GetTrackData()->GetCDTextInfo(0)), "Sine");
    EXPECT_EQ(disc.NthTrack(2)->GetTrackData()->GetTrackPause(), 75);
    // The converted file holds what the movie's track gave.
    auto* first = dynamic_cast<CDataSound*>(disc.NthTrack(1)->GetTrackData());
    first->SetFadeIn(false);
    first->SetFadeOut(false);
    std::string after(before.size(), '\x55');
    first->ReadFirstSectors(after.data(), 188);
    EXPECT_TRUE(after == before);
    // A content of another length does not take a track's place.
    CDataSoundQT other;
    Take("short.mov", "other.mov");
    const TFSSpec otherFile = Spec("other.mov");
    other.UseFSSpec(&otherFile, nullptr);
    EXPECT_EQ(CodeOf([&] { disc.NthTrack(1)->SetTrackData(&other); }), paramErr);
}

} // namespace
