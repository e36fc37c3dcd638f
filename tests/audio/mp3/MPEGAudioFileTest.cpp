// MP3 files opened as sound files: format, big-endian bytes equal to
// mpg123's decoding, title and artist from the tags, and the refusals.
#include "resources/Resources.h"
#include "src/audio/mp3/CAudioFileFilter.h"
#include "src/audio/mp3/CMPEGAudioFile.h"
#include "src/audio/mp3/TMP3_StringList.h"
#include "src/audio/mp3/UMP3.h"
#include "tests/audio/mp3/MP3Fixture.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

namespace {

// The error list is a static of the reader, so it is built once for the suite and shared by the
// tests. The Layer II test needs it to find the expected message.
class MPEGAudioFile : public MP3Fixture {
protected:
    static void SetUpTestSuite() {
        // A failed ASSERT returns from this function at once, so the list is not built without the
        // resource file.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &sResources), noErr);
        TMP3_MPEGFileReader::sErrorList = new TMP3_StringList(7602, false, true);
    }
    static void TearDownTestSuite() {
        // Undone in the reverse order of set-up: the list goes before the resource file is closed,
        // and the static is cleared so that it does not dangle.
        delete TMP3_MPEGFileReader::sErrorList;
        TMP3_MPEGFileReader::sErrorList = nullptr;
        CloseResFile(sResources);
    }

    static std::unique_ptr<CSoundFile> Open(const std::string& path) {
        return std::unique_ptr<CSoundFile>(CSoundFile::OpenSoundFile(TFSSpec(path.c_str())));
    }

    static inline short sResources = 0;
};

TEST_F(MPEGAudioFile, BytesAreMpg123sInBigEndianOrder) {
    std::string path = Encode("Song.mp3", "-V 4");
    auto file = Open(path);
    tSoundInfo info;
    file->GetSoundInfo(&info);
    EXPECT_EQ(info.numChannels, 2);
    EXPECT_EQ(info.sampleSize, 16);
    EXPECT_EQ(info.sampleRate, 44100);
    EXPECT_EQ(info.bytesPerFrame, 4);
    EXPECT_FALSE(file->SoundBytesAreSwapped());
    std::vector<short> reference = Reference(path);
    std::string expected;
    for (short s : reference) {
        // High byte first, whatever the host's byte order. The cast to UInt16 keeps the shift free
        // of the sign: -2 is 0xFFFE and gives FF, FE.
        expected.push_back(char(UInt16(s) >> 8));
        expected.push_back(char(s & 0xFF));
    }
    ASSERT_EQ(long(expected.size()), long(info.numFrames) * 4);
    file->SetSoundMark(0);
    std::string read(expected.size(), '\0');
    // Reads go in pieces of 4096 frames, 16384 bytes. The last one may be shorter but is still
    // whole frames, since the total is numFrames * 4.
    for (size_t at = 0; at < read.size(); at += 4096 * 4)
        file->ReadSoundBytes(read.data() + at, long(std::min<size_t>(4096 * 4, read.size() - at)));
    // A plain comparison, so that a mismatch does not print both byte strings.
    EXPECT_TRUE(read == expected);
    // A middle position reads what the straight read gave there.
    file->SetSoundMark(40000);
    std::vector<short> middle(512);
    // 1024 bytes are 256 frames, read from frame 10000. The mark counts bytes and moves on by what
    // was read, to 41024.
    file->ReadSoundBytes(reinterpret_cast<char*>(middle.data()), 1024);
    EXPECT_EQ(std::memcmp(middle.data(), expected.data() + 40000, 1024), 0);
    EXPECT_EQ(static_cast<CMPEGAudioFile*>(file.get())->GetSoundMark(), Int64(41024));
    // Reads and marks must be whole frames of 4 bytes: neither 1022 nor 6 is a multiple of 4, and
    // both give the same code.
    EXPECT_EQ(CodeOf([&] { file->ReadSoundBytes(reinterpret_cast<char*>(middle.data()), 1022); }), -9380);
    EXPECT_EQ(CodeOf([&] { file->SetSoundMark(6); }), -9380);
}

TEST_F(MPEGAudioFile, TitleAndArtistComeFromTheTags) {
    std::string tool = std::string("/usr/bin/python3 '") + kavortest::SourceDir() + "/tests/audio/mp3/tag_mp3.py' ";
    std::string both = Encode("Both.mp3", "-b 128", 0.5);
    // The two tags disagree on purpose. The title of the first wins, while its empty artist gives
    // way to the one in the second.
    Run(tool + "'" + both + "' 3 'New Title' ''");
    Run(tool + "'" + both + "' 1 'Old Title' 'Old Artist'");
    std::string bare = Encode("Bare.mp3", "-b 128", 0.5);
    struct Case {
        std::string path;
        const char* title;
        const char* artist;
    };
    // Without tags the title is the file's name less its suffix, and the artist is empty.
    const Case cases[] = {{both, "New Title", "Old Artist"}, {bare, "Bare", ""}};
    for (const Case& c : cases) {
        auto file = Open(c.path);
        EXPECT_EQ(Utf8(file->GetTrackTitle()), c.title);
        EXPECT_EQ(Utf8(file->GetTrackArtist()), c.artist);
        TCFString name, kind;
        file->GetDescription(name, kind);
        EXPECT_EQ(Utf8(kind), "MP3 sound file");
    }
}

TEST_F(MPEGAudioFile, LayerIIIsRefusedWithItsMessage) {
    std::string path = fRoot + "/layer2.mp3";
    // The name ends in .mp3 but the stream is Layer II, so only the contents can cause the
    // refusal.
    Run("ffmpeg -v quiet -i '" + MakeWav("in.wav", 0.5) + "' -c:a mp2 -f mp2 '" + path + "'");
    try {
        Open(path);
        FAIL() << "opened";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -9376);
        EXPECT_EQ(Utf8(e.GetMessage()), TMP3_MPEGFileReader::sErrorList->GetString(9, true));
    }
}

TEST_F(MPEGAudioFile, MP3FilesAreKnownBySuffixOrType) {
    // Case does not matter, but the suffix must be the last one.
    EXPECT_TRUE(UMP3::HasMP3Suffix(TCFString("Song.MP3")));
    EXPECT_FALSE(UMP3::HasMP3Suffix(TCFString("Song.mp3.txt")));
    for (unsigned long type : {'MP3 ', 'MPG3', 'Mpeg', 'mp3!', 'PLAY'})
        EXPECT_TRUE(UMP3::IsMP3FileType(type));
    for (unsigned long type : {'TEXT', 'AIFF', 'mp4 '})
        EXPECT_FALSE(UMP3::IsMP3FileType(type));
    // Either sign is enough: the suffix despite a type of TEXT, or the type without a suffix.
    EXPECT_TRUE(UMP3::IsMP3File(TFSSpec((fRoot + "/x.Mp3").c_str()), 'TEXT'));
    EXPECT_TRUE(UMP3::IsMP3File(TFSSpec((fRoot + "/x").c_str()), 'Mpeg'));
    EXPECT_FALSE(UMP3::IsMP3File(TFSSpec((fRoot + "/x").c_str()), 'TEXT'));

    struct Case {
        const char* name;
        OSType type;
        bool accepted;
    };
    // The filter also takes names by suffix alone: c.cdda passes as TEXT and d.MP3 with no type at
    // all.
    const Case cases[] = {{"a", 'AIFF', true}, {"b", 'trak', true},    {"c.cdda", 'TEXT', true},
                          {"d.MP3", 0, true},  {"e", 'MPG3', true},    {"f.wav", 'WAVE', false}};
    CAudioFileFilter filter;
    for (const Case& c : cases) {
        FInfo info{};
        info.fdType = c.type;
        EXPECT_EQ(filter.FileAccepted(TFSSpec((fRoot + "/" + c.name).c_str()), info), c.accepted) << c.name;
    }
}

}  // namespace
