// The DV settings a movie's rates give, the room its DV file needs, and the
// progress of one movie shown as its slice of the whole extraction.
#include "src/assets/dv/UVideoExtractor.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/UKavorMediaAsset.h"
#include "src/disc/kinds/CDVProgressIndicator.h"
#include "src/foundation/system/UTVFormatPreference.h"
#include "tests/media/MediaFileTable.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

class VideoExtractorTest : public MediaFileSuite<VideoExtractorTest> {
protected:
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=160x120:";
        struct Movie {
            const char* name;
            const char* picture;
            const char* sound;
        };
        for (const Movie& m : {Movie{"pal-44k.mp4", "rate=25:d=2", "sine=sample_rate=44100:d=2"},
                               Movie{"ntsc-22k.mp4", "rate=30000/1001:d=2", "sine=sample_rate=22050:d=2"},
                               Movie{"film-32k.mp4", "rate=24:d=2", "sine=sample_rate=32000:d=2"},
                               Movie{"silent-ntsc.mp4", "rate=30000/1001:d=0.5", nullptr}}) {
            std::string command = ffmpeg + m.picture;
            if (m.sound) command += std::string(" -f lavfi -i ") + m.sound + " -c:a aac";
            sFiles->Make(command + " -c:v mpeg4 " + m.name);
        }
    }
    static std::unique_ptr<KavorMediaAsset> Make(const std::string& name) {
        CFileInfo info{TFSSpec(sFiles->Path(name).c_str())};
        return UKavorMediaAsset::CreateMediaAsset(info);
    }
};

// The standard follows 25 and 29.97 frames a second whatever the preference
// says, other rates the preference; 32 and 44.1 kHz stay, others become 48.
TEST_F(VideoExtractorTest, TheMovieRatesChooseTheStandardAndTheSoundRate) {
    const MediaSettingsVideoStandard preferred = UTVFormatPreference::Get() >= UTVFormatPreference::kPAL
                                                     ? mediaSettingsVideoStandard_PAL
                                                     : mediaSettingsVideoStandard_NTSC;
    struct Case {
        const char* name;
        MediaSettingsVideoStandard standard;
        long rate, written;
    };
    for (const Case& c : {Case{"pal-44k.mp4", mediaSettingsVideoStandard_PAL, 44100, 48000},
                          Case{"ntsc-22k.mp4", mediaSettingsVideoStandard_NTSC, 48000, 48000},
                          Case{"film-32k.mp4", preferred, 32000, 48000},
                          Case{"silent-ntsc.mp4", mediaSettingsVideoStandard_NTSC, 48000, 48000}}) {
        SCOPED_TRACE(c.name);
        const auto asset = Make(c.name);
        ASSERT_TRUE(asset);
        MediaSettingsVideoStandard standard = mediaSettingsVideoStandard_PAL;
        long rate = 0;
        UVideoExtractor::GetMediaSettingsDV(asset.get(), standard, rate);
        EXPECT_EQ(standard, c.standard);
        EXPECT_EQ(rate, c.rate);
        // The DV stream of this platform carries 48 kHz only.
        EXPECT_EQ(UVideoExtractor::GetWrittenSampleRate(asset.get()), c.written);
    }
}

// Every second begun counts: half a second needs the room of one, and a
// trimmed movie the room of what it keeps.
TEST_F(VideoExtractorTest, TheRoomNeededCountsTheKeptSecondsBegun) {
    const auto shortest = Make("silent-ntsc.mp4");
    ASSERT_TRUE(shortest);
    EXPECT_EQ(UVideoExtractor::MeasureAssetBytesNeeded(shortest.get()).Value(), UVideoExtractor::kBytesPerSecond);
    const auto movie = Make("pal-44k.mp4");
    ASSERT_TRUE(movie);
    EXPECT_EQ(UVideoExtractor::MeasureAssetBytesNeeded(movie.get()).Value(), 2 * UVideoExtractor::kBytesPerSecond);
    movie->SetStartTime90000(45000);
    movie->SetEndTime90000(90000);
    EXPECT_EQ(UVideoExtractor::GetKeptDuration(movie.get()), 45000);
    EXPECT_EQ(UVideoExtractor::MeasureAssetBytesNeeded(movie.get()).Value(), UVideoExtractor::kBytesPerSecond);
    EXPECT_EQ(Utf8(UVideoExtractor::ExtractedAssetName(movie.get())), "pal-44k.dv");
}

class RecordingIndicator : public CProgressIndicator {
public:
    void SetProgress(long amount) override { shown.push_back(amount); }
    void SetString(const TCFString& text) override { texts.push_back(Utf8(text)); }
    void CheckCancelCondition() override { ++checks; }
    std::vector<long> shown;
    std::vector<std::string> texts;
    int checks = 0;
};

// Each movie's own progress lands in its span of the parent, from the base
// the movies before it left; a long movie's product does not overflow.
TEST(DVProgressIndicator, EachItemFillsItsSliceOfTheParent) {
    RecordingIndicator parent;
    CDVProgressIndicator slice(&parent, 1, 0, 0);
    slice.SetSpan(3000);
    slice.SetTotalToDo(200);
    slice.SetProgress(100);
    slice.UpdateProgress(50);
    slice.UpdateProgress(-20);
    slice.SetBase(3000);
    // Counts of 32 bits whose product needs 64.
    slice.SetSpan(INT_MAX / 2);
    slice.SetTotalToDo(INT_MAX);
    slice.SetProgress(INT_MAX);
    slice.SetString(TCFString("Extracting"));
    slice.CheckCancelCondition();
    EXPECT_EQ(parent.shown, (std::vector<long>{1500, 2250, 2250, 3000 + INT_MAX / 2}));
    EXPECT_EQ(parent.texts, std::vector<std::string>{"Extracting"});
    EXPECT_EQ(parent.checks, 1);
}

} // namespace
