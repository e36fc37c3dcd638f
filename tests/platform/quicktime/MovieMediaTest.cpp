// Media of movies made at test time by ffmpeg: time scales and durations as
// ffprobe reads the file with its edit lists ignored, samples in media time,
// the Sound Converter's refusals and the zlib data decompressor.
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "quicktime/Components.h"
#include "quicktime/DataCodec.h"
#include "quicktime/Movies.h"
#include "quicktime/SoundConverter.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace {

// Files are made by ffmpeg in a scratch folder, opened through the movie calls, and checked
// against what ffprobe or ffmpeg says of the same file.
class MovieMediaTest : public ScratchFolderTest {
protected:
    MovieMediaTest() : ScratchFolderTest("kavor-media") {}

    // The path itself is turned into a reference, so the file must exist already.
    FSSpec Spec(const std::string& name) {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(name).c_str()), &ref, nullptr), noErr);
        FSSpec spec;
        // No catalog fields are wanted, just the FSSpec, so the info pointer may be null.
        EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
        return spec;
    }

    Movie Open(const std::string& name) {
        // The movie tools and their components must be ready before the first file is opened.
        EnterMovies();
        FSSpec spec = Spec(name);
        short file = 0;
        EXPECT_EQ(OpenMovieFile(&spec, &file, 1), noErr);
        Movie movie = nullptr;
        // The movie outlives the file reference closed right after it; whoever called Open
        // disposes of it.
        EXPECT_EQ(NewMovieFromFile(&movie, file, nullptr, nullptr, newMovieActive, nullptr), noErr);
        CloseMovieFile(file);
        return movie;
    }

    // ffprobe's time base and duration of the first sound stream, edit
    // lists ignored.
    std::string Probe(const std::string& name) {
        // Prints time base and duration on one line without a section name: 1.5 s at 22050 Hz
        // reads "1/22050,33075". The caller builds its own line in the same shape, newline
        // included.
        return Run("ffprobe -v error -ignore_editlist 1 -select_streams a:0 -show_entries stream=time_base,duration_ts "
                   "-of csv=p=0 '" + Path(name) + "'");
    }
};

// One ffmpeg run writes compressed sound beside a picture, PCM in a movie, and a plain WAV. Track
// durations are checked by cross-multiplying, which stays in whole numbers: at a time scale of
// 600, 1.5 s is 900, and 900 * 2 equals 600 * 3.
TEST_F(MovieMediaTest, TimeScalesAndDurationsAreTheFilesOwn) {
    Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1.5 -f lavfi -i testsrc=duration=1:size=32x24 "
        "-map 1:v -map 0:a -c:v mjpeg -c:a aac -ar 32000 '" + Path("film.mov") + "' -map 0:a -c:a pcm_s16be -ar 22050 '" +
        Path("pcm.mov") + "' -map 0:a -ar 8000 '" + Path("plain.wav") + "'");
    for (const char* name : {"film.mov", "pcm.mov", "plain.wav"}) {
        SCOPED_TRACE(name);
        Movie movie = Open(name);
        ASSERT_NE(movie, nullptr);
        Track track = GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType);
        ASSERT_NE(track, nullptr);
        // No second sound track exists, so index 1 was the only one.
        EXPECT_EQ(GetMovieIndTrackType(movie, 2, SoundMediaType, movieTrackMediaType), nullptr);
        EXPECT_EQ(GetTrackReference(track, 'twen', 1), nullptr);
        Media media = GetTrackMedia(track);
        // Media time runs in the file's own scale, unlike the track duration below, which is
        // counted in the movie's.
        EXPECT_EQ("1/" + std::to_string(GetMediaTimeScale(media)) + "," + std::to_string(GetMediaDuration(media)) + "\n",
                  Probe(name));
        // The track lasts as long as the movie says: 1.5 s.
        EXPECT_EQ(GetTrackDuration(track) * 2, GetMovieTimeScale(movie) * 3);
        DisposeMovie(movie);
    }
}

TEST_F(MovieMediaTest, UncompressedSamplesBeginAtTheTimeAsked) {
    Run("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.5 -c:a pcm_s16be -ar 44100 '" +
        Path("pcm.mov") + "'");
    // The same samples as plain bytes. They are 16-bit mono, so media time t begins at byte 2 * t.
    const std::string raw = Run("ffmpeg -nostdin -loglevel error -i '" + Path("pcm.mov") + "' -f s16be -");
    Movie movie = Open("pcm.mov");
    ASSERT_NE(movie, nullptr);
    Media media = GetTrackMedia(GetMovieIndTrackType(movie, 1, SoundMediaType, movieTrackMediaType));
    Handle data = NewHandle(0);
    // Half a second at 44100 Hz is 22050 samples, so 22049 is the last one. The order jumps back
    // and repeats a time, which shows that a call doesn't depend on the one before.
    for (TimeValue time : {1000, 0, 1024, 22049, 22049}) {
        SCOPED_TRACE(time);
        long size = 0, count = 0;
        TimeValue start = -1, each = 0;
        // How many samples come back is left to the call, so the checks below use the size, count
        // and duration it reports.
        ASSERT_EQ(GetMediaSample(media, data, 0, &size, time, &start, &each, nullptr, nullptr, 0, &count, nullptr),
                  noErr);
        EXPECT_EQ(start, time);
        // Duration of one sample times their number gives the frames, at two bytes each.
        EXPECT_EQ(size_t(size), size_t(each * count) * 2);
        // For time 1000 the comparison starts at byte 2000 of the raw sound.
        EXPECT_EQ(std::string(*data, size_t(size)), raw.substr(size_t(time) * 2, size_t(size)));
    }
    long size = 0;
    // The first time past the last sample is an error, not an empty success.
    EXPECT_EQ(GetMediaSample(media, data, 0, &size, 22050, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr),
              invalidTime);
    DisposeHandle(data);
    DisposeMovie(movie);
}

// Varies the output side against a fixed input, then the input format against a valid output, as
// the two are refused at different moments.
TEST_F(MovieMediaTest, TheConverterTakesSixteenBitOutputOnly) {
    SoundComponentData input{0, 'twos', 2, 16, 44100u << 16, 0, nullptr, 0};
    SoundComponentData output = input;
    SoundConverter converter = nullptr;
    struct Case {
        OSType format;
        short bits;
        short channels;
        OSErr expected;
    } cases[] = {
        {'twos', 16, 2, noErr}, {'sowt', 16, 1, noErr}, {'fl32', 32, 2, badFormat}, {'twos', 8, 2, badFormat},
        {'twos', 16, 6, badFormat},
    };
    for (const Case& c : cases) {
        output.format = c.format;
        output.sampleSize = c.bits;
        output.numChannels = c.channels;
        // 16-bit output passes in either byte order, in mono or stereo. Floating point, 8 bits and
        // six channels are refused at opening.
        EXPECT_EQ(SoundConverterOpen(&input, &output, &converter), c.expected);
        if (converter) {
            // An unknown selector gets an error and leaves the converter fit to be closed.
            EXPECT_EQ(SoundConverterSetInfo(converter, 'cmpr', nullptr), siUnknownInfoType);
            SoundConverterClose(converter);
            // Cleared so that a refused opening in the next case doesn't find the old pointer and
            // close it twice.
            converter = nullptr;
        }
    }
    // A format no decoder is named by is refused when the conversion begins.
    input.format = 'QDMC';
    // The loop left six channels here. A valid output makes the input format the one possible
    // cause of the refusal.
    output = SoundComponentData{0, 'twos', 2, 16, 44100u << 16, 0, nullptr, 0};
    ASSERT_EQ(SoundConverterOpen(&input, &output, &converter), noErr);
    // Opening accepted the format, so the converter exists and still has to be closed after this
    // error.
    EXPECT_EQ(SoundConverterBeginConversion(converter), badFormat);
    SoundConverterClose(converter);
}

TEST_F(MovieMediaTest, TheZlibDecompressorFillsItsBlockExactly) {
    EnterMovies();
    std::string plain(5000, '\0');
    // The repeating values 0 to 6 make data that can be checked at any position and shrinks well.
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = char(i % 7);
    // compressBound gives the largest size the result could need; compress then replaces
    // packedSize with the size it really used.
    std::string packed(compressBound(uLong(plain.size())), '\0');
    uLongf packedSize = uLongf(packed.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(plain.data()), uLong(plain.size())),
              Z_OK);
    ComponentInstance codec = nullptr;
    ASSERT_EQ(OpenADefaultComponent(DataCodecDecompressorComponentType, 'zlib', &codec), noErr);
    // Ten spare bytes let the test below ask for too much output without writing past the buffer.
    std::string out(plain.size() + 10, '\0');
    // The output size is a demand, not a limit: 5000 succeeds, while 4999 and 5010 fail below.
    EXPECT_EQ(DataCodecDecompress(codec, packed.data(), UInt32(packedSize), out.data(), UInt32(plain.size())), noErr);
    EXPECT_EQ(out.substr(0, plain.size()), plain);
    // Output of another length, or damaged data, is no success.
    EXPECT_EQ(DataCodecDecompress(codec, packed.data(), UInt32(packedSize), out.data(), UInt32(plain.size() - 1)),
              codecErr);
    EXPECT_EQ(DataCodecDecompress(codec, packed.data(), UInt32(packedSize), out.data(), UInt32(plain.size() + 10)),
              codecErr);
    // Half of the packed bytes makes a stream that breaks off before its end.
    EXPECT_EQ(DataCodecDecompress(codec, packed.data(), UInt32(packedSize / 2), out.data(), UInt32(plain.size())),
              codecErr);
    CloseComponent(codec);
    // With no decompressor of that subtype the opening itself fails, so there is nothing to close.
    EXPECT_EQ(OpenADefaultComponent(DataCodecDecompressorComponentType, 'abcd', &codec), invalidComponentID);
}

} // namespace
