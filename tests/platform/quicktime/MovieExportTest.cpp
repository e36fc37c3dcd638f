// Sound export checked by outside tools: media made at test time by ffmpeg,
// the written AIFF read back by soxi and compared with ffmpeg's own decoding.
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "quicktime/Components.h"
#include "quicktime/MovieExport.h"
#include "quicktime/Movies.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// What the progress callback saw. It is reached through the callback's reference constant, so it
// must live until the export has returned.
struct ProgressLog {
    std::vector<short> messages;
    // No real progress value is negative, so -1 left here means that no percent update came.
    Fixed last = -1;
    int stopAfter = -1; // updates to allow before answering userCanceledErr
};

// Notes each message, open and close included, and answers an update with noErr or, once the
// allowance is used up, with userCanceledErr.
OSErr RecordProgress(Movie, short message, short, Fixed percent, long refcon) {
    auto* log = reinterpret_cast<ProgressLog*>(refcon);
    log->messages.push_back(message);
    // Open and close neither touch the percentage nor use up the allowance.
    if (message != movieProgressUpdatePercent) return noErr;
    log->last = percent;
    // With stopAfter 1 the first update finds 1, lowers it to 0 and passes; the second finds 0 and
    // cancels. At the default of -1 the first test fails and nothing is ever cancelled.
    if (log->stopAfter >= 0 && log->stopAfter-- == 0) return userCanceledErr;
    return noErr;
}

class MovieExportTest : public ScratchFolderTest {
protected:
    MovieExportTest() : ScratchFolderTest("kavor-movies") {}

    void TearDown() override {
        // One test unregisters the Ogg importer. Registering again after each test keeps that from
        // reaching the next, even when a test ends early.
        RegisterMovieComponents();
        ScratchFolderTest::TearDown();
    }

    // The inputs string carries everything ahead of the output name, encoder options too. -nostdin
    // keeps ffmpeg from reading the terminal, and -y lets it overwrite.
    void Make(const std::string& name, const std::string& inputs) {
        Run("ffmpeg -nostdin -loglevel error -y " + inputs + " '" + Path(name) + "'");
    }

    // Built from the folder's volume and node ID plus a name, so it also serves files that don't
    // exist yet, such as an export target.
    FSSpec Spec(const std::string& name) {
        FSRef folder;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(fRoot.c_str()), &folder, nullptr), noErr);
        FSCatalogInfo info;
        EXPECT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr),
                  noErr);
        Str255 pascal;
        // A Pascal string: the length stands in byte 0 and the characters follow without a
        // terminator, which limits a name to 255 bytes.
        pascal[0] = UInt8(name.size());
        std::memcpy(pascal + 1, name.data(), name.size());
        FSSpec spec;
        // The result is not checked, because a missing file gives fnfErr and still leaves a usable
        // FSSpec.
        FSMakeFSSpec(info.volume, long(info.nodeID), pascal, &spec);
        return spec;
    }

    // The file is closed before the movie is returned, so the movie must work without the caller's
    // file reference. The caller disposes of the movie.
    Movie Open(const std::string& name) {
        FSSpec spec = Spec(name);
        short file = 0;
        EXPECT_EQ(OpenMovieFile(&spec, &file, 1), noErr);
        Movie movie = nullptr;
        EXPECT_EQ(NewMovieFromFile(&movie, file, nullptr, nullptr, 1, nullptr), noErr);
        EXPECT_EQ(CloseMovieFile(file), noErr);
        return movie;
    }

    std::vector<OSType> MediaTypes(Movie movie) {
        std::vector<OSType> types;
        // Track indices start at 1, so the count itself is the last valid index.
        for (long i = 1; i <= GetMovieTrackCount(movie); ++i) {
            OSType type = 0;
            GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(movie, i)), &type, nullptr, nullptr);
            types.push_back(type);
        }
        return types;
    }

    // Opens the AIFF exporter and sets its output to 44.1 kHz stereo in the given format and
    // sample size. The caller closes the instance.
    ComponentInstance Exporter(OSType format = 'twos', SInt16 bits = 16) {
        EXPECT_EQ(EnterMovies(), noErr);
        // The flag is given both as value and as mask, so a component matches if it can export to
        // files; its other flags don't matter.
        ComponentDescription want{'spit', 'AIFF', 'soun', canMovieExportFiles, canMovieExportFiles};
        ComponentInstance exporter = OpenComponent(FindNextComponent(nullptr, &want));
        EXPECT_NE(exporter, nullptr);
        SoundDescription sound{};
        // Sample descriptions are kept in big-endian order, so each field is swapped from the
        // little-endian host's order before the bytes are copied into the handle.
        sound.descSize = SInt32(__builtin_bswap32(36));
        sound.dataFormat = OSType(__builtin_bswap32(format));
        sound.dataRefIndex = SInt16(__builtin_bswap16(1));
        sound.numChannels = SInt16(__builtin_bswap16(2));
        sound.sampleSize = SInt16(__builtin_bswap16(UInt16(bits)));
        // The rate is 16.16 fixed point. 44100 * 65536 is 2890137600, past the range of a signed
        // 32-bit integer, hence the unsigned literal.
        sound.sampleRate = __builtin_bswap32(44100u << 16);
        Handle description = NewHandle(sizeof sound);
        std::memcpy(*description, &sound, sizeof sound);
        EXPECT_EQ(MovieExportSetSampleDescription(exporter, description, 'soun'), noErr);
        DisposeHandle(description);
        return exporter;
    }

    // Opens the source, converts it with a configured exporter and returns the conversion's error.
    // Exporter and movie are released before the return, so a failed export cleans up like a
    // successful one.
    OSErr Export(const std::string& source, const std::string& target, ProgressLog* log = nullptr,
                 OSType format = 'twos', SInt16 bits = 16) {
        Movie movie = Open(source);
        // The callback belongs to the movie and must be set before the conversion starts; the
        // log's address travels as the reference constant.
        if (log) SetMovieProgressProc(movie, RecordProgress, long(log));
        ComponentInstance exporter = Exporter(format, bits);
        FSSpec out = Spec(target);
        const OSErr err = ConvertMovieToFile(movie, nullptr, &out, 'AIFF', 'TVOD', 0, nullptr, 0, exporter);
        CloseComponent(exporter);
        DisposeMovie(movie);
        return err;
    }

    // The sound data of a 16-bit AIFF we wrote.
    std::string SoundData(const std::string& name) {
        const std::string file = ReadFile(name);
        const size_t at = file.find("SSND");
        // Four bytes each of chunk name, size, offset and block size come before the samples, 16
        // in all. The rest of the file is taken as sound, which requires SSND to be the last
        // chunk.
        return at == std::string::npos ? std::string() : file.substr(at + 16);
    }

    std::string FfmpegPCM(const std::string& name, int channels = 2) {
        // s16be is the byte order of AIFF samples, so the result can be compared byte for byte
        // with SoundData.
        return Run("ffmpeg -nostdin -loglevel error -i '" + Path(name) + "' -f s16be -ac " + std::to_string(channels) +
                   " -ar 44100 -");
    }

    // 16-bit mono samples as stereo frames of the same sample twice.
    static std::string BothChannels(const std::string& mono) {
        std::string stereo;
        // Works in steps of one two-byte sample: 12 34 becomes 12 34 12 34. An odd byte at the end
        // is dropped.
        for (size_t i = 0; i + 1 < mono.size(); i += 2) stereo += mono.substr(i, 2) + mono.substr(i, 2);
        return stereo;
    }

    // The AppleDouble partners that hold the files' type and creator do not count.
    bool OnlyExpectedFiles(std::initializer_list<const char*> names) {
        // The number of names is compared, so a leftover temporary file shows up as one too many.
        // ls -A lists hidden ones as well, and the newline is wc's.
        return Run("ls -A '" + fRoot + "' | grep -v '^\\._' | wc -l") == std::to_string(names.size()) + "\n";
    }
};

// Root mean square of the sample differences over the length both strings share: differences of 3
// and 4 give the square root of 25 / 2, about 3.5.
double RMSDifference(const std::string& a, const std::string& b) {
    const size_t count = std::min(a.size(), b.size()) / 2;
    double sum = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto sample = [](const std::string& s, size_t k) {
            // Both bytes pass through UInt8 first, since a sign-extended low byte would overwrite
            // the high one. FF FE gives 0xFFFE, which is -2.
            return double(SInt16((UInt8(s[2 * k]) << 8) | UInt8(s[2 * k + 1])));
        };
        const double d = sample(a, i) - sample(b, i);
        sum += d * d;
    }
    // With no samples to compare the result is huge, so an empty export can't pass as a close
    // match.
    return count ? std::sqrt(sum / double(count)) : 1e9;
}

} // namespace

TEST_F(MovieExportTest, MovieSoundBecomesCDFormatAIFF) {
    Make("Song.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i sine=frequency=440:duration=1 "
                     "-c:v mpeg4 -c:a aac -shortest");
    Movie movie = Open("Song.mp4");
    ASSERT_NE(movie, nullptr);
    // Tracks come in the order ffmpeg wrote them, picture first.
    EXPECT_EQ(MediaTypes(movie), (std::vector<OSType>{VideoMediaType, SoundMediaType}));
    DisposeMovie(movie);

    ProgressLog log;
    ASSERT_EQ(Export("Song.mp4", "Song.aif", &log), noErr);
    // The source sound is mono, so two channels here come from the exporter's settings.
    EXPECT_EQ(Run("soxi -c '" + Path("Song.aif") + "'"), "2\n");
    EXPECT_EQ(Run("soxi -b '" + Path("Song.aif") + "'"), "16\n");
    EXPECT_EQ(Run("soxi -r '" + Path("Song.aif") + "'"), "44100\n");
    EXPECT_EQ(log.messages.front(), movieProgressOpen);
    EXPECT_EQ(log.messages.back(), movieProgressClose);
    // 0x10000 is 1.0 in 16.16 fixed point, so the last update reported the whole job done.
    EXPECT_EQ(log.last, 0x10000);
    EXPECT_TRUE(OnlyExpectedFiles({"Song.mp4", "Song.aif"}));
}

TEST_F(MovieExportTest, LosslessSoundMatchesFfmpegAndLossyStaysClose) {
    // Mono at 44.1 kHz already, so no resampling stands in the way of an exact comparison.
    Make("tone.flac", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 -ac 1");
    ASSERT_EQ(Export("tone.flac", "tone.aif"), noErr);
    // A mono sample reaches both channels at its own level.
    EXPECT_EQ(SoundData("tone.aif"), BothChannels(FfmpegPCM("tone.flac", 1)));

    // 48 kHz and AAC make this export decode and resample, so the comparison allows for rounding.
    Make("voice.m4a", "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=2 -ac 2 -c:a aac");
    ASSERT_EQ(Export("voice.m4a", "voice.aif"), noErr);
    const std::string ours = SoundData("voice.aif"), theirs = FfmpegPCM("voice.m4a");
    // A stereo frame takes four bytes, so the lengths may differ by 2048 frames, about 46 ms.
    EXPECT_NEAR(double(ours.size()), double(theirs.size()), 4.0 * 2048);
    // The tone's RMS is about 2000; the same decoder and resampler agree
    // to the rounding of the last bit.
    EXPECT_LT(RMSDifference(ours, theirs), 1.0);
    // Compared with silence of the same length: two silent results would also agree with each
    // other, and this rules that out.
    EXPECT_GT(RMSDifference(ours, std::string(ours.size(), '\0')), 1500.0);
}

TEST_F(MovieExportTest, FloatSamplesGoToAIFFC) {
    Make("tone.flac", "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1");
    ASSERT_EQ(Export("tone.flac", "tone.aif", nullptr, 'fl32', 32), noErr);
    // Bytes 8 to 11, after FORM and its size, name the form type. Plain AIFF has no floating-point
    // samples, so the exporter must choose AIFC although the target's name ends in .aif.
    EXPECT_EQ(ReadFile("tone.aif").substr(8, 4), "AIFC");
    EXPECT_EQ(Run("soxi -b '" + Path("tone.aif") + "'"), "32\n");
    EXPECT_EQ(Run("soxi -e '" + Path("tone.aif") + "'"), "Floating Point PCM\n");
}

// A stop leaves no partial file, and an earlier file of the target's name
// stays as it was.
TEST_F(MovieExportTest, StoppedExportLeavesTheTargetAlone) {
    Make("long.flac", "-f lavfi -i sine=frequency=440:duration=5");
    WriteFile("long.aif", "earlier");
    ProgressLog log;
    // The second update cancels, when the export is already under way.
    log.stopAfter = 1;
    // The callback's own userCanceledErr doesn't come through; the caller sees
    // progressProcAborted, both as the result and from GetMoviesError.
    EXPECT_EQ(Export("long.flac", "long.aif", &log), progressProcAborted);
    EXPECT_EQ(GetMoviesError(), progressProcAborted);
    EXPECT_EQ(ReadFile("long.aif"), "earlier");
    EXPECT_TRUE(OnlyExpectedFiles({"long.flac", "long.aif"}));
}

TEST_F(MovieExportTest, MovieWithoutSoundHasNoSoundTrack) {
    Make("silent.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4");
    Movie movie = Open("silent.mp4");
    EXPECT_EQ(MediaTypes(movie), std::vector<OSType>{VideoMediaType});
    DisposeMovie(movie);
    // The movie opens like any other; the refusal comes from the conversion, and no empty target
    // is left behind.
    EXPECT_EQ(Export("silent.mp4", "silent.aif"), noSoundTrackInMovieErr);
    EXPECT_FALSE(Exists("silent.aif"));
}

TEST_F(MovieExportTest, NotAMovie) {
    WriteFile("notes.txt", "plain text, no media");
    FSSpec spec = Spec("notes.txt");
    short file = 0;
    // Opening succeeds for any existing file. Whether it holds a movie is decided by
    // NewMovieFromFile, which leaves the movie null when it refuses.
    ASSERT_EQ(OpenMovieFile(&spec, &file, 1), noErr);
    Movie movie = nullptr;
    EXPECT_EQ(NewMovieFromFile(&movie, file, nullptr, nullptr, 1, nullptr), invalidMovie);
    EXPECT_EQ(movie, nullptr);
    CloseMovieFile(file);
    FSSpec missing = Spec("absent.mp4");
    EXPECT_EQ(OpenMovieFile(&missing, &file, 1), fnfErr);
}

TEST_F(MovieExportTest, RegistryHoldsExporterAndOggImporter) {
    ASSERT_EQ(EnterMovies(), noErr);
    ComponentDescription exporter{'spit', 'AIFF', 'soun', canMovieExportFiles, canMovieExportFiles};
    // Flags and mask of zero leave type, subtype and manufacturer to decide the match.
    ComponentDescription ogg{'eat ', 'OggS', 'soun', 0, 0};
    ASSERT_NE(FindNextComponent(nullptr, &exporter), nullptr);
    Component importer = FindNextComponent(nullptr, &ogg);
    ASSERT_NE(importer, nullptr);
    // A search that starts after the importer finds no second one, so removing this one must empty
    // the list for its kind.
    EXPECT_EQ(FindNextComponent(importer, &ogg), nullptr);
    EXPECT_EQ(UnregisterComponent(importer), noErr);
    EXPECT_EQ(FindNextComponent(nullptr, &ogg), nullptr);
    // Registering again brings back what was removed.
    RegisterMovieComponents();
    EXPECT_NE(FindNextComponent(nullptr, &ogg), nullptr);
}
