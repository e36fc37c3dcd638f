// The MP3 reader against files made by lame and decoded by mpg123: the
// samples, seeking, the tags as mutagen sees them, and damaged streams.
#include "src/audio/mp3/TMP3_TagInformation.h"
#include "tests/audio/mp3/MP3Fixture.h"

#include <gtest/gtest.h>

#include <random>
#include "tests/support/TestPaths.h"

namespace {

class MP3Reader : public MP3Fixture {};

// The sound of a 2-second source as a player gives it: the information
// frame is no sound, and the encoder's delay and padding are trimmed, so the
// length is the source's. Without an information frame every frame is sound.
TEST_F(MP3Reader, DecodesWhatMpg123DecodesGapless) {
    struct Case {
        const char* options;
        double rate;
        bool stereo;
        long frames; // of the source; 0: not known after resampling
        bool gapless;
    };
    // Two seconds at 44100 Hz are 88200 frames. The resampled cases rely on mpg123's length alone.
    // With -t lame writes no information frame, so the last case is compared with a decoding that
    // trims nothing.
    const Case cases[] = {
        {"-b 128", 44100, true, 88200, true},
        {"-V 4", 44100, true, 88200, true},
        {"-b 128 -p", 44100, true, 88200, true},
        {"-m m -b 64", 44100, false, 88200, true},
        {"--resample 22.05 -b 64", 22050, true, 0, true},
        {"--resample 11.025 -b 32", 11025, true, 0, true},
        {"-t -b 128", 44100, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        std::string path = Encode("song.mp3", c.options);
        auto open = Start(path);
        ASSERT_EQ(open.status, 0);
        TMP3_MPEGFileReader& reader = *open.reader;
        EXPECT_EQ(reader.GetSampleRate(), c.rate);
        EXPECT_EQ(reader.IsStereo(), c.stereo);
        int channels = c.stereo ? 2 : 1;
        std::vector<short> expected = Reference(path, c.gapless);
        if (c.frames > 0) {
            EXPECT_EQ(long(expected.size()), c.frames * channels);
        }
        // The count is asked for before any sample is read, so it has to be right from Start on
        // and already exclude the trimmed delay and padding.
        EXPECT_EQ(reader.GetAudioFrameCount() * channels, long(expected.size()));
        std::vector<short> read = ReadAllSamples(reader);
        // Comparing inside EXPECT_TRUE makes a failure report the two sizes rather than sample
        // values.
        EXPECT_TRUE(read == expected) << read.size() << " samples against " << expected.size();
        EXPECT_EQ(reader.GetState(), TMP3_MPEGFileReader::kAtEnd);
    }
}

// An information frame in another channel mode than the music after it (a
// mono header before joint-stereo frames): the stream is the music's.
TEST_F(MP3Reader, AnInformationFrameOfAnotherChannelModeIsNotTheStream) {
    std::string path = Encode("song.mp3", "-b 128");
    std::string bytes = ReadAll(path);
    // In an MPEG-1 stereo frame the tag follows 4 header bytes and 32 bytes of side information,
    // hence 36. Without it there the edits below would make no sense.
    ASSERT_EQ(bytes.compare(36, 4, "Info"), 0);
    const size_t frameBytes = 417;
    // The same tag after a single-channel header's 17 bytes of side
    // information instead of 32.
    std::string info = bytes.substr(0, 4);
    // The top two bits of the fourth header byte are the channel mode, and both set means a single
    // channel.
    info[3] = char(UInt8(info[3]) | 0xC0);
    info += std::string(17, '\0') + bytes.substr(36, frameBytes - 36);
    // The shorter side information leaves 4 + 17 + 381 = 402 bytes. Padding back to 417 keeps the
    // next frame where the header's bit rate says it starts.
    info.resize(frameBytes, '\0');
    std::string remade = fRoot + "/remade.mp3";
    WriteAll(remade, info + bytes.substr(frameBytes));
    auto open = Start(remade);
    ASSERT_EQ(open.status, 0);
    EXPECT_TRUE(open.reader->IsStereo());
    EXPECT_EQ(open.reader->GetAudioFrameCount(), 88200);
    // The reference is the untouched file: the remade first frame must change neither the samples
    // nor the trimming.
    EXPECT_TRUE(ReadAllSamples(*open.reader) == Reference(path));
}

TEST_F(MP3Reader, SeeksLandWhereTheStraightReadIs) {
    for (const char* options : {"-V 4", "--resample 22.05 -b 64"}) {
        SCOPED_TRACE(options);
        auto open = Start(Encode("song.mp3", options, 4.0));
        ASSERT_EQ(open.status, 0);
        TMP3_MPEGFileReader& reader = *open.reader;
        int channels = reader.IsStereo() ? 2 : 1;
        // This leaves the reader at its end, so the first seek below also shows that it can come
        // back from there.
        std::vector<short> straight = ReadAllSamples(reader);
        long total = reader.GetAudioFrameCount();
        // A fixed seed gives the same targets in every run.
        std::mt19937 random(7);
        // The first and last frames, then a step back from where the previous read stopped, then a
        // place exactly three MPEG-1 frames of 1152 after the target before it.
        std::vector<long> targets = {0, total - 1, 5000, 4000, 4000 + 3 * 1152};
        for (int i = 0; i < 12; ++i)
            targets.push_back(long(random() % UInt32(total)));
        std::vector<short> chunk(size_t(3000 * channels));
        for (long target : targets) {
            SCOPED_TRACE(target);
            ASSERT_EQ(reader.Seek(target), 0);
            EXPECT_EQ(reader.GetAudioFramePointer(), target);
            long n = reader.ReadAudioFrames(chunk.data(), 3000);
            // Near the end fewer frames are left: a seek to total - 1 must deliver exactly one.
            ASSERT_EQ(n, std::min(3000L, total - target));
            // Layer III frames depend on earlier ones, through the bit reservoir and the overlap
            // between blocks. Equal samples right from the target therefore need the decoder to be
            // prepared with frames before it.
            EXPECT_TRUE(std::equal(chunk.begin(), chunk.begin() + n * channels,
                                   straight.begin() + target * channels));
        }
        ASSERT_EQ(reader.Rewind(), 0);
        EXPECT_TRUE(ReadAllSamples(reader) == straight);
    }
}

TEST_F(MP3Reader, TagsReadAsMutagenListsThem) {
    // A frame with 200 characters is longer than 127 bytes, so in version 4 its syncsafe size
    // differs from the plain number.
    std::string longTitle(200, 'T');
    struct Case {
        const char* version;
        std::string title;
    };
    const Case cases[] = {{"3", "Song \xC3\xA9t\xC3\xA9"}, {"4", longTitle}, {"1", "Old Song"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // Encoded anew for each case, so no tag of the case before is left in the file.
        std::string path = Encode("tagged.mp3", "-b 128", 1.0);
        Run(std::string("/usr/bin/python3 '") + kavortest::SourceDir() + "/tests/audio/mp3/tag_mp3.py' '" + path + "' " +
            c.version + " '" + c.title + "' 'The Artist'");
        std::string listing = Run("mid3v2 -l '" + path + "'");
        // Takes the text between "TIT2=" and the end of its line, or nothing if the listing has no
        // such field.
        auto field = [&](const std::string& id) {
            size_t at = listing.find(id + "=");
            if (at == std::string::npos)
                return std::string();
            at += id.size() + 1;
            return listing.substr(at, listing.find('\n', at) - at);
        };
        // Makes sure the title really was written before the reader is judged by it.
        ASSERT_EQ(field("TIT2"), c.title);
        auto open = Start(path);
        ASSERT_EQ(open.status, 0);
        ASSERT_EQ(open.reader->GetTagInformationCount(), 1);
        TMP3_TagInformation* tag = open.reader->GetTagInformation(0);
        EXPECT_EQ(Utf8(tag->GetTitle()), field("TIT2"));
        EXPECT_EQ(Utf8(tag->GetArtist()), field("TPE1"));
        // An index past the last tag answers null.
        EXPECT_EQ(open.reader->GetTagInformation(1), nullptr);
    }
}

// 48 kHz at 128 kbit/s: every frame is 384 bytes, so frames can be counted
// in bytes.
constexpr long kFrameBytes = 384;

TEST_F(MP3Reader, DamagedAndForeignStreams) {
    std::string plain = ReadAll(Encode("plain.mp3", "-t -b 128 --resample 48"));
    // With -t there is no information frame, so every 384 bytes are one frame of sound. If lame
    // ever wrote something else, the cuts below would miss the frame borders.
    ASSERT_EQ(plain.size() % kFrameBytes, 0u);
    // Plain letters never contain the byte FF, so no frame header can be found in this text.
    std::string text(3000, 'x');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    std::string mp2 = fRoot + "/layer2.mp2";
    Run("ffmpeg -v quiet -i '" + MakeWav("in.wav", 1.0) + "' -c:a mp2 -f mp2 '" + mp2 + "'");

    struct Case {
        const char* name;
        std::string bytes;
        int status;
        long frames;
    };
    // The cases come in pairs around two limits. Text after 49 frames is lost sync, but after 50
    // the stream is accepted and ends there. A tail of 12 bytes makes the file truncated, while
    // one of 100 bytes counts as a frame, so 20 becomes 21.
    const Case cases[] = {
        {"49 frames and text", plain.substr(0, 49 * kFrameBytes) + text, TMP3_MPEGFileReader::kLostSync, 0},
        {"50 frames and text", plain.substr(0, 50 * kFrameBytes) + text, 0, 50},
        {"a tail of 12 bytes", plain.substr(0, 20 * kFrameBytes + 12), TMP3_MPEGFileReader::kTruncated, 0},
        {"a tail of 100 bytes", plain.substr(0, 20 * kFrameBytes + 100), 0, 21},
        {"Layer II", ReadAll(mp2), TMP3_MPEGFileReader::kNotLayerIII, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = fRoot + "/case.mp3";
        WriteAll(path, c.bytes);
        auto open = Start(path);
        ASSERT_EQ(open.status, c.status);
        if (c.status != 0) {
            // The null buffer is harmless because a reader that failed to start refuses before
            // writing anything.
            EXPECT_EQ(open.reader->ReadAudioFrames(nullptr, 10), TMP3_MPEGFileReader::kWrongState);
            continue;
        }
        // An MPEG-1 Layer III frame holds 1152 samples for each channel, so 50 frames give 57600,
        // and twice that many values in stereo. Nothing is trimmed, since there is no information
        // frame.
        long total = c.frames * 1152;
        EXPECT_EQ(open.reader->GetAudioFrameCount(), total);
        std::vector<short> read = ReadAllSamples(*open.reader);
        EXPECT_EQ(long(read.size()), total * 2);
    }
}

TEST_F(MP3Reader, TagsAndTextBeforeTheAudioChangeNoSample) {
    std::string plainPath = Encode("plain.mp3", "-b 128", 1.0);
    auto plain = Start(plainPath);
    ASSERT_EQ(plain.status, 0);
    std::vector<short> expected = ReadAllSamples(*plain.reader);
    // A tag of 600 bytes in all: its title frame, then padding.
    std::string tag600 = std::string("ID3\x03\x00\x00\x00\x00\x04\x4E", 10) + "TIT2" +
                         std::string("\x00\x00\x00\x05\x00\x00\x00Tag6", 11);
    // The size bytes 04 4E mean 4 * 128 + 78 = 590, which with the ten header bytes makes 600. The
    // strings above need their explicit lengths because they contain zero bytes.
    tag600.resize(600, '\0');
    // The first prefix can be skipped by its stated size; the second has none, so the reader must
    // search for the first frame.
    for (const std::string& prefix : {tag600, std::string("Words before the audio.")}) {
        std::string path = fRoot + "/prefixed.mp3";
        WriteAll(path, prefix + ReadAll(plainPath));
        auto open = Start(path);
        ASSERT_EQ(open.status, 0);
        EXPECT_TRUE(ReadAllSamples(*open.reader) == expected);
    }
}

TEST_F(MP3Reader, AStreamInAMoviesDataBoxIsFoundWhenAsked) {
    // Twenty whole frames, 7680 bytes, with no information frame among them.
    std::string frames = ReadAll(Encode("plain.mp3", "-t -b 128 --resample 48")).substr(0, 20 * kFrameBytes);
    // A box is a 4-byte big-endian size, a 4-letter type and the payload. The size counts its own
    // 8 bytes of header: 200 bytes of payload give 208.
    auto box = [](const char* type, const std::string& payload) {
        UInt32 size = UInt32(payload.size() + 8);
        std::string header = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
        return header + type + payload;
    };
    std::string path = fRoot + "/movie.mov";
    // The ten junk bytes mean that the stream does not start right at the beginning of the data
    // box, and the box after it gives the reader something to run into.
    WriteAll(path, box("moov", std::string(8, '\0')) + box("mdat", "junk bytes" + frames) +
                       box("free", std::string(200, 'f')));
    for (bool movies : {true, false}) {
        SCOPED_TRACE(movies);
        CBigFile file(TFSSpec(path.c_str()), false);
        file.Open(fsRdPerm);
        TMP3_MPEGFileReader reader(&file, true, 32768, 4096, 8, false);
        // Has to be set before Start, which is where the stream is looked for.
        reader.SetHackedSupportForQTEncapsulation(movies);
        // Without the walk the box after the stream is a damaged frame.
        ASSERT_EQ(reader.Start(true), movies ? 0 : TMP3_MPEGFileReader::kLostSync);
        if (movies) {
            EXPECT_EQ(reader.GetAudioFrameCount(), 20 * 1152);
        }
    }
}

TEST_F(MP3Reader, FilesOf2GiBAreRefused) {
    std::string path = Encode("big.mp3", "-b 128", 0.5);
    // Lengthens the file without touching its start, so the frames there are still good and the
    // length alone causes the refusal. 2 GiB is one more than the largest signed 32-bit number.
    Run("truncate -s 2G '" + path + "'");
    auto open = Start(path);
    EXPECT_EQ(open.status, -50);
    EXPECT_EQ(open.reader->GetAudioFrameCount(), -1);
}

TEST_F(MP3Reader, StateRules) {
    auto open = Start(Encode("song.mp3", "-b 128", 0.5));
    ASSERT_EQ(open.status, 0);
    TMP3_MPEGFileReader& reader = *open.reader;
    // A reader can be started once; a second call is refused and leaves the running one usable.
    EXPECT_EQ(reader.Start(true), TMP3_MPEGFileReader::kWrongState);
    reader.SetIndexFrameQuant(3);
    // Values are pulled into the range 8 to 64 instead of being refused: 3 becomes 8 here, and 100
    // becomes 64 further down.
    EXPECT_EQ(reader.GetIndexFrameQuant(), 8);
    EXPECT_EQ(reader.GetMPEGVersion(), TMP3_MPEGFrameDescriptor::kMPEG1);
    EXPECT_EQ(reader.GetMPEGLayer(), TMP3_MPEGFrameDescriptor::kLayerIII);
    // Past the end every read is zeros.
    ReadAllSamples(reader);
    // Filled with 7 so that the zeros can only come from the reader. Ten stereo frames are 20
    // values, and they are cleared although the call reports 0 frames.
    std::vector<short> tail(20, 7);
    EXPECT_EQ(reader.ReadAudioFrames(tail.data(), 10), 0);
    EXPECT_EQ(tail, std::vector<short>(20, 0));

    CBigFile file(TFSSpec(fRoot.append("/song.mp3").c_str()), false);
    file.Open(fsRdPerm);
    TMP3_MPEGFileReader unstarted(&file, false, 32768, 4096, 8, false);
    // Before Start there is no stream to describe, so the rate is 0 and the layer is 999, which is
    // no real layer.
    EXPECT_EQ(unstarted.GetSampleRate(), 0);
    EXPECT_EQ(unstarted.GetMPEGLayer(), 999);
    unstarted.SetIndexFrameQuant(100);
    EXPECT_EQ(unstarted.GetIndexFrameQuant(), 64);
    // Without strong checking the reader is never usable.
    EXPECT_EQ(unstarted.Start(true), -1);
    // The failed Start leaves the reader in a state where seeking is refused too.
    EXPECT_EQ(unstarted.Seek(0), TMP3_MPEGFileReader::kWrongState);
}

}  // namespace
