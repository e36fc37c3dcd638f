// A track of the disc extracted to an AIFF file by a reader and a writer thread.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/audio/extraction/UAudioExtractor.h"
#include "src/foundation/files/TFSSpec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using namespace pipetest;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n;
    // Appends by count, not as a C string, because the samples contain zero bytes.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// A progress display whose stop button the user pressed: the next update raises.
class StoppedPane : public RecordingPane {
public:
    void UpdateProgress(long amount) override {
        RecordingPane::UpdateProgress(amount);
        // Raises only with fCancel set, so the same pane also serves the run in which the read
        // fails.
        CheckCancelCondition();
    }
};

class TrackExtractionTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // mkdtemp writes the final name into this array, so it cannot be a string literal.
        char pattern[] = "/tmp/kavor-extract-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        fs::remove_all(fFolder);
        PipelineTest::TearDown();
    }
    std::string fFolder;
};

TEST_F(TrackExtractionTest, ThreeHundredSectorsMakeAnAIFFFileOfTheirSamples) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 300, 2352);
    std::string path = fFolder + "/Song.aiff";
    RecordingPane pane;
    UAudioExtractor::ExtractTrack(track, TFSSpec(path.c_str()), &pane);
    // Both threads must have ended by the time ExtractTrack returns.
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_EQ(pane.fProgress, 300);
    // 54 bytes come before the samples: 12 for the FORM header, 26 for the COMM chunk and 16 for
    // the start of the SSND chunk. The samples are 300 * 2352 = 705600.
    EXPECT_EQ(fs::file_size(path), 54u + 705600u);
    std::string samples = ReadAll(path).substr(54);
    EXPECT_EQ(samples, TrackBytes(1, 300, 2352));
    if (system("command -v sox >/dev/null 2>&1") != 0) {
        std::printf("sox is not installed: the file is not read by an outside tool\n");
        return;
    }
    EXPECT_EQ(Shell("sox '" + path + "' -B -t raw - 2>/dev/null"), TrackBytes(1, 300, 2352));
    EXPECT_EQ(Shell("soxi -r '" + path + "'"), "44100\n");
}

TEST_F(TrackExtractionTest, ACancelOrAFailureLeavesNoFile) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 300, 2352);
    std::string path = fFolder + "/Song.aiff";
    // Both runs use the same path, so the second also depends on the first having removed its
    // file.
    for (bool cancel : {true, false}) {
        StoppedPane pane;
        pane.fCancel = cancel;
        // -1 matches no sector, so nothing fails in the cancelled run. Sector 150 lies halfway,
        // when extraction is well under way.
        ContentOf(track)->fFailingSector = cancel ? -1 : 150;
        try {
            UAudioExtractor::ExtractTrack(track, TFSSpec(path.c_str()), &pane);
            ADD_FAILURE() << "the extraction went on";
        } catch (const LException& e) {
            // A cancel and a failed read reach the caller as the same code, 1.
            EXPECT_EQ(e.GetErrorCode(), 1);
        }
        EXPECT_TRUE(NoThreadLeft());
        EXPECT_FALSE(fs::exists(path)) << cancel;
    }
}

TEST_F(TrackExtractionTest, TargetNamesAreMadeUniqueAndSafe) {
    // Occupies the name, so the first case must get a number before its extension.
    std::ofstream(fFolder + "/Song.aiff") << "taken";
    struct Case {
        const char* name;
        const char* made;
    };
    // A slash would split the name into folder and file, so it becomes a dash.
    for (const Case& c : std::vector<Case>{{"Song.aiff", "Song[1].aiff"}, {"A/B.aiff", "A-B.aiff"}}) {
        // The spec supplies the folder; its own name, x, is replaced.
        TFSSpec spec((fFolder + "/x").c_str());
        UAudioExtractor::MakeUniqueTargetFSSpec(spec, TCFString(c.name));
        char name[256];
        spec.GetName().UTF8(sizeof name - 1, name);
        EXPECT_STREQ(name, c.made);
    }
    // The first two name folders and the last names nothing, so they are refused with -50, not
    // altered.
    for (const char* refused : {".", "..", ""}) {
        TFSSpec spec((fFolder + "/x").c_str());
        try {
            UAudioExtractor::MakeUniqueTargetFSSpec(spec, TCFString(refused));
            ADD_FAILURE() << refused;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -50) << refused;
        }
    }
}

} // namespace
