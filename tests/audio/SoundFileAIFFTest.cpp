/*
 * Checks the AIFF reader against outside tools and against files built by hand. What sox and
 * ffmpeg write must read as soxi, sox and sndfile-info report it; damaged or odd files must be
 * accepted or refused with a given code. Form, Common and Sound build a file with a 12-byte form
 * header, a 26-byte format chunk and a 16-byte sample header, so its samples start at byte 54.
 * Cases that spoil a file patch lengths at offsets resting on these sizes, so builders and offsets
 * must change together.
 */
#include "src/audio/soundfiles/CAIFFFile.h"
#include "tests/audio/SoundFileFixture.h"

namespace {

class AIFFFileTest : public SoundFileTest {
protected:
    // The bytes of a file, changed by hand where a case needs it.
    std::string Bytes(const std::string& name) { return ReadFile(name); }

    // A minimal stereo 16-bit AIFF of the given chunks after 'FORM'.
    static std::string Form(const std::string& type, const std::string& chunks) {
        // The length counts the 4 type bytes and the chunks, but not the 8 bytes of 'FORM' and the
        // length itself.
        return "FORM" + BE32(UInt32(4 + chunks.size())) + type + chunks;
    }
    static std::string Common(UInt32 frames) {
        // The length 10 is given because the text holds zero bytes; taken as a plain C string it
        // would end after 4, and the chunk would fall short of its declared 18 (2 + 4 + 2 + 10).
        std::string rate("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
        return "COMM" + BE32(18) + BE16(2) + BE32(frames) + BE16(16) + rate;
    }
    static std::string Sound(const std::string& samples) {
        // The declared size includes the two zero words before the samples, hence 8 more than the
        // samples.
        return "SSND" + BE32(UInt32(8 + samples.size())) + BE32(0) + BE32(0) + samples;
    }
};

} // namespace

// Format, frames and samples against what sox and libsndfile read from files
// that sox and ffmpeg wrote.
TEST_F(AIFFFileTest, ReadsWhatOutsideToolsWrite) {
    struct Case {
        const char* name;
        std::string make;
        bool swapped;
    };
    const Case cases[] = {
        {"mono.aiff", "sox -n -r 44100 -c 1 -b 16 %s synth 1 sine 440", false},
        {"stereo.aiff", "sox -n -r 44100 -c 2 -b 16 %s synth 1 sine 440 sine 660", false},
        {"eight.aiff", "sox -n -r 22050 -c 2 -b 8 %s synth 1 sine 440 sine 660", false},
        {"deep.aiff", "sox -n -r 48000 -c 2 -b 24 %s synth 1 sine 440 sine 660", false},
        {"little.aiff", "ffmpeg -v error -f lavfi -i sine=f=440:d=1 -ac 2 -c:a pcm_s16le -f aiff %s", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string command = c.make;
        command.replace(command.find("%s"), 2, Quoted(c.name));
        Run(command);
        auto file = Open(c.name);
        // Open picks the class itself, so the cast proves that this reader was chosen.
        ASSERT_NE(dynamic_cast<CAIFFFile*>(file.get()), nullptr);
        tSoundInfo info;
        file->GetSoundInfo(&info);
        EXPECT_EQ(info.numChannels, Soxi("-c", c.name));
        EXPECT_EQ(info.sampleRate, Soxi("-r", c.name));
        EXPECT_EQ(info.sampleSize, Soxi("-b", c.name));
        EXPECT_EQ(info.numFrames, Soxi("-s", c.name));
        EXPECT_EQ(info.numFrames, SndfileInfo("Frames", c.name));
        EXPECT_EQ(info.bytesPerFrame, info.numChannels * info.sampleSize / 8);
        EXPECT_EQ(file->SoundBytesAreSwapped(), c.swapped);
        // SoxSamples converts to 16 bits, so for 8-bit and 24-bit files its bytes could not match
        // the file's own.
        if (info.sampleSize != 16) continue;
        std::string bytes = ReadAll(*file);
        EXPECT_EQ(c.swapped ? Swapped(bytes) : bytes, SoxSamples(c.name));
    }
}

TEST_F(AIFFFileTest, RefusesWhatItCannotRead) {
    Run("ffmpeg -v error -f lavfi -i sine=f=440:d=1 -c:a pcm_alaw -f aiff " + Quoted("alaw.aifc"));
    MakeWithSox("short.aiff", 2, 16);
    std::string whole = Bytes("short.aiff");
    // One stereo 16-bit frame is cut off while the lengths in the headers still count it.
    WriteFile("short.aiff", whole.substr(0, whole.size() - 4));
    WriteFile("wave.aiff", whole.substr(0, 8) + "WAVE" + whole.substr(12));
    // 39 sample bytes, the last byte of the file, for 10 frames of 4 bytes.
    std::string odd = Form("AIFF", Common(10) + Sound(std::string(40, 'x')));
    // The sample chunk's length sits at byte 42: 12 for the form header, 26 for the format chunk,
    // 4 for 'SSND'.
    WriteBE32(odd.data() + 12 + 26 + 4, 8 + 39);
    // 94 bytes were built and 93 are written, so the form declares 93 - 8 = 85.
    WriteBE32(odd.data() + 4, UInt32(odd.size() - 1 - 8));
    WriteFile("odd.aiff", odd.substr(0, odd.size() - 1));
    // A file that ends before its sample chunk.
    WriteFile("nosound.aiff", Form("AIFF", Common(10)));
    WriteFile("empty.aiff", "");

    struct Case {
        const char* name;
        SInt32 code;
    } const cases[] = {
        {"alaw.aifc", CAIFFFile::kUnsupportedCompression},
        {"wave.aiff", CAIFFFile::kNotAIFF},
        {"short.aiff", CAIFFFile::kBadSampleData},
        {"nosound.aiff", CAIFFFile::kBadSampleData},
        {"empty.aiff", CAIFFFile::kBadSampleData},
        // An odd data length counts rounded up, so one byte short is whole.
        {"odd.aiff", 0},
    };
    for (const auto& c : cases) {
        CAIFFFile file;
        file.Specify(Spec(c.name));
        EXPECT_EQ(CodeOf([&] { file.Open(fsRdPerm); }), c.code) << c.name;
        tSoundInfo info;
        // Starts nonzero so that a 0 afterwards shows the call wrote it.
        Int64 length = 99;
        EXPECT_EQ(CAIFFFile::IsValidAIFFFile(Spec(c.name), info, length), c.code == 0) << c.name;
        if (c.code) {
            EXPECT_EQ(length, Int64(0));
        }
    }
}

TEST_F(AIFFFileTest, ValidityTestAnswersFormatAndLength) {
    MakeWithSox("a.aiff", 2, 16);
    tSoundInfo info;
    Int64 length;
    ASSERT_TRUE(CAIFFFile::IsValidAIFFFile(Spec("a.aiff"), info, length));
    EXPECT_EQ(info.numFrames, 44100);
    EXPECT_EQ(length, Int64(44100 * 4));
    // A form that claims more than the file holds.
    std::string bytes = Bytes("a.aiff");
    // The true length is the file size less 8; less 7 claims one byte too many.
    WriteBE32(bytes.data() + 4, UInt32(bytes.size() - 7));
    WriteFile("a.aiff", bytes);
    EXPECT_FALSE(CAIFFFile::IsValidAIFFFile(Spec("a.aiff"), info, length));
    // The successful call above left 44100 here, so 0 shows that a refusal clears the result.
    EXPECT_EQ(info.numFrames, 0);
}

// A chunk of odd size is followed by a pad byte; the chunks after it are found
// where sox finds them too.
TEST_F(AIFFFileTest, StepsOverThePadByteOfOddChunks) {
    std::string samples;
    for (int i = 0; i < 20; ++i) samples += BE16(UInt16(i * 1000 - 20000));
    WriteFile("odd.aiff", Form("AIFF", "NAME" + BE32(3) + "abc" + std::string(1, '\0') + Common(10) + Sound(samples)));
    auto file = Open("odd.aiff");
    tSoundInfo info;
    file->GetSoundInfo(&info);
    EXPECT_EQ(info.numFrames, 10);
    // The NAME chunk takes 8 + 3 + 1 = 12 bytes, pad included, and moves the samples from 54 to
    // 66.
    EXPECT_EQ(file->GetHeaderLengthBytes(), Int64(12 + 12 + 26 + 16));
    EXPECT_EQ(ReadAll(*file), samples);
    EXPECT_EQ(SoxSamples("odd.aiff"), samples);
}

TEST_F(AIFFFileTest, OpensByTypeNameAndContent) {
    WriteFile("Song.aif", Form("AIFF", Common(44100) + Sound(std::string(44100 * 4, '\1'))));
    Run("cp " + Quoted("Song.aif") + " " + Quoted("LOUD.AIF"));
    WriteFile("notes.txt", "just some text");
    for (const char* name : {"Song.aif", "LOUD.AIF"}) {
        auto file = Open(name);
        EXPECT_NE(dynamic_cast<CAIFFFile*>(file.get()), nullptr) << name;
    }
    EXPECT_EQ(CodeOf([&] { Open("notes.txt"); }), paramErr);

    auto file = Open("Song.aif");
    EXPECT_EQ(file->GetTrackTitle(), TCFString("Song"));
    EXPECT_TRUE(file->GetTrackArtist().IsEmpty());
    EXPECT_EQ(file->GetSoundDataLength(), 44100 * 4);
    file->SetSoundMark(0);
    // The mark counts from the start of the file, so sound position 0 is byte 54.
    EXPECT_EQ(file->GetMark(), Int64(54));
    EXPECT_EQ(file->GetMarkers(3, 10, nullptr), 0);
}
