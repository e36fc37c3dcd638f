#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/contents/sound/CDataSound.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class QTAudioConverterTest : public ScratchFolderTest {
protected:
    QTAudioConverterTest() : ScratchFolderTest("kavor-qtaudio") {}

    void TearDown() override {
        for (const TFSSpec& made : fMade)
            if (made.Exists()) UFSSpec::Delete(made, false);
        RegisterMovieComponents();
        ScratchFolderTest::TearDown();
    }

    TFSSpec Make(const std::string& name, const std::string& inputs) {
        Run("ffmpeg -nostdin -loglevel error -y " + inputs + " '" + Path(name) + "'");
        return TFSSpec(Path(name).c_str());
    }

    std::vector<TFSSpec> fMade;
    std::string fSoxi;
};

} // namespace

TEST_F(QTAudioConverterTest, MovieSoundBecomesAConvertedContentOnce) {
    const TFSSpec song = Make("Song.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -f lavfi -i "
                                          "sine=frequency=440:duration=1 -c:v mpeg4 -c:a aac -shortest");
    TFSSpec target;
    UQTAudioConverter::GetConvertedTargetSpec(song, target);
    fMade.push_back(target);
    EXPECT_EQ(target.GetName(), TCFString("Song.aif"));
    EXPECT_FALSE(target.Exists());

    bool hadSound = false;
    std::unique_ptr<CDataSound> content(UQTAudioConverter::ConvertFile(song, &hadSound));
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(hadSound);
    EXPECT_TRUE(content->IsQTConverted());
    EXPECT_TRUE(UQTAudioConverter::IsQTConverted(content.get()));
    ASSERT_TRUE(target.Exists());
    char path[4096];
    target.GetFullPath(kCFURLPOSIXPathStyle).UTF8(sizeof path, path);
    for (const char* what : {"-c", "-b", "-r"})
        fSoxi += Run(std::string("soxi ") + what + " '" + path + "'");
    EXPECT_EQ(fSoxi, "2\n16\n44100\n");

    try {
        UQTAudioConverter::GetConvertedTargetSpec(song, target);
        FAIL() << "Song.aif is there already";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -48);
    }
}

TEST_F(QTAudioConverterTest, NoSoundNoContentNoAlert) {
    const TFSSpec silent = Make("silent.mp4", "-f lavfi -i testsrc=size=64x48:rate=10:duration=1 -c:v mpeg4");
    bool hadSound = true;
    EXPECT_EQ(UQTAudioConverter::ConvertFile(silent, &hadSound), nullptr);
    EXPECT_FALSE(hadSound);
    WriteFile("notes.txt", "not a movie");
    EXPECT_EQ(UQTAudioConverter::ConvertFile(TFSSpec(Path("notes.txt").c_str()), &hadSound), nullptr);
    EXPECT_FALSE(hadSound);
}

TEST_F(QTAudioConverterTest, OggIsRefusedOnlyWithoutAnImporter) {
    const TFSSpec named = Make("Track.ogg", "-f lavfi -i sine=frequency=440:duration=1 -c:a flac");
    const TFSSpec sniffed = Make("Track.oga.bin", "-f lavfi -i sine=frequency=440:duration=1 -c:a flac -f ogg");
    WriteFile("plain.wav.txt", "RIFF....");
    const TFSSpec plain(Path("plain.wav.txt").c_str());
    EXPECT_FALSE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(named, false));

    ComponentDescription ogg{'eat ', 'OggS', 'soun', 0, 0};
    ASSERT_EQ(UnregisterComponent(FindNextComponent(nullptr, &ogg)), noErr);
    EXPECT_TRUE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(named, false));
    EXPECT_TRUE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(sniffed, false));
    EXPECT_FALSE(UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(plain, false));
}

TEST_F(QTAudioConverterTest, ConvertedNamesAndUnbuiltTrackConversion) {
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("Song.mp4")), TCFString("Song.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("a.b.flac")), TCFString("a.b.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertedFileName(TCFString("NoSuffix")), TCFString("NoSuffix.aif"));
    EXPECT_EQ(UQTAudioConverter::ConvertQTToAIFF(nullptr, nullptr), nullptr);
}
