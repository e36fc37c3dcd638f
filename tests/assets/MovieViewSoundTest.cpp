// The movie view's sound: the spans queued from a time on reach the output
// as the movie's samples, stop when asked, and a movie without sound stays
// silent.
#include "quicktime/Components.h"
#include "sound/MemorySoundOutput.h"
#include "src/assets/editors/TMovieViewSound.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/media/MediaFileTable.h"

#include <chrono>
#include <thread>

namespace {

// Encodes two one-second movies once for the whole suite and has each test play one through an
// in-memory output in place of a device. A test starts a TMovieViewSound at a time in 90000ths of
// a second, and PlayOut then feeds it until the output makes no more progress. What is judged is
// the amount of samples the output holds at the end, against kBytesASecond.
class MovieViewSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnterMovies();
        sFiles = new MediaFileTable;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y ";
        sFiles->Make(ffmpeg +
                     "-f lavfi -i testsrc=size=64x48:rate=25:d=1 -f lavfi -i sine=sample_rate=48000:d=1 "
                     "-c:v mpeg4 -c:a aac -shortest tone.mp4");
        sFiles->Make(ffmpeg + "-f lavfi -i testsrc=size=64x48:rate=25:d=1 -c:v mpeg4 silent.mp4");
    }
    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(sFiles->Errors().empty()) << sFiles->Errors();
        UseMemorySoundOutput(&fOutput);
    }
    // Runs before fOutput is destroyed, so the sound code is not left holding a pointer to a dead
    // member.
    void TearDown() override { UseMemorySoundOutput(nullptr); }

    static FSSpec Spec(const std::string& name) { return TFSSpec(sFiles->Path(name).c_str()).GetFSSpec(); }

    // Feeds the sound until everything queued has played, as the view's
    // idle time does while the movie plays.
    long PlayOut(TMovieViewSound& sound) {
        long last = -1;
        // Playing counts as over after 50 rounds in a row without a new buffer, at least 100 ms. A
        // silent sound ends after 51 rounds, since the first only replaces the -1; 5000 tries
        // bound a sound that never settles.
        for (int still = 0, tries = 0; still < 50 && tries < 5000; ++tries) {
            sound.Feed();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const long played = fOutput.BuffersPlayed();
            still = played == last ? still + 1 : 0;
            last = played;
        }
        return long(fOutput.Samples().size());
    }

    static MediaFileTable* sFiles;
    MemorySoundOutput fOutput;
};

MediaFileTable* MovieViewSoundTest::sFiles = nullptr;

constexpr long kBytesASecond = TMovieViewSound::kRate * 2 * 2;

TEST_F(MovieViewSoundTest, PlaysFromTheTimeAskedToTheEnd) {
    struct Case {
        SInt64 from90000;
        double seconds;
    };
    // Starting at 45000 is half a second in, so half of the one-second tone remains. Five seconds
    // lies past the end and must give nothing.
    for (const Case& c : {Case{0, 1.0}, Case{45000, 0.5}, Case{90000 * 5, 0.0}}) {
        fOutput.Clear();
        TMovieViewSound sound(Spec("tone.mp4"));
        ASSERT_TRUE(sound.HasSound());
        sound.Start(c.from90000);
        EXPECT_NEAR(double(PlayOut(sound)), c.seconds * kBytesASecond, 0.03 * kBytesASecond) << c.from90000;
    }
}

TEST_F(MovieViewSoundTest, StoppedSoundQueuesNoMore) {
    TMovieViewSound sound(Spec("tone.mp4"));
    fOutput.Hold();
    sound.Start(0);
    sound.Stop();
    fOutput.Release();
    // PlayOut goes on calling Feed, so zero also means that feeding after Stop does not restart
    // the sound.
    EXPECT_EQ(PlayOut(sound), 0);
}

TEST_F(MovieViewSoundTest, AMovieWithoutSoundOrUnreadableStaysSilent) {
    for (const char* name : {"silent.mp4", "missing.mp4"}) {
        TMovieViewSound sound(Spec(name));
        EXPECT_FALSE(sound.HasSound()) << name;
        sound.Start(0);
        EXPECT_EQ(PlayOut(sound), 0) << name;
    }
}

} // namespace
