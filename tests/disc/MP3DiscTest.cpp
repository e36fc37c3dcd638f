// The MP3 disc: its type, and the check that gives its MP3 files the ".mp3"
// suffix when the user agrees.
#include "DiscTestSupport.h"

#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISODirVisitor.h"
#include "src/builders/iso/tISONode.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/kinds/CMP3Disc.h"
#include "src/disc/UDisc.h"
#include "src/disc/kinds/UMP3Disc.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/FailureCode.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Collects the file names of a builder's tree and skips its directories. A set makes the
// comparison independent of the order of the visit. The using declaration keeps the other Visit
// overloads from being hidden by the override.
struct FileNames : CISODirVisitor {
    using CISODirVisitor::Visit;
    void Visit(CISODir&, long, tISONode& node) override {
        if (!node.subdirectory) names.insert(Utf8(TCFString(node.macName)));
    }
    std::set<std::string> names;
};

class MP3DiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resource file stays open for the whole test and is closed last in TearDown.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        char pattern[] = "/tmp/kavor-mp3disc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        // One file for each branch of the check: MP3 type without the suffix, MP3 type with the
        // suffix in capitals, and another type that has to be left alone.
        Make("song", 'MPG3');
        Make("loud.MP3", 'MPG3');
        Make("notes", 'TEXT');
        SetInteractionPolicy(&fUser);
    }
    void TearDown() override {
        // Detached first, because the policy is a member of the fixture and is about to be
        // destroyed.
        SetInteractionPolicy(nullptr);
        fs::remove_all(fDir);
        CloseResFile(fResources);
    }

    void Make(const std::string& name, OSType type) {
        UFSSpec::CreateFile(TFSSpec((fDir / name).c_str()), 'hook', type);
    }

    // Builds a fresh disc from the folder for each answer. The second case expects "song" again
    // after the first has produced "song.mp3", so the renaming may touch only the builder's tree
    // and not the files on disk.
    std::set<std::string> NamesAfter(SInt16 answer, SInt32* failure) {
        CMP3Disc disc;
        TFSSpec folder(fDir.c_str());
        EXPECT_EQ(disc.ChooseData(&folder, nullptr), noErr);
        auto* content = dynamic_cast<CDataFilesNFolders*>(disc.NthTrack(1)->GetTrackData());
        EXPECT_NE(content, nullptr);
        CISOBuilder& builder = *content->GetBuilder();
        // The answer has to be queued before the check runs, because the check asks during the
        // call.
        fUser.QueueAnswer(answer);
        *failure = CodeOf([&] { UMP3Disc::FixupMP3Extensions(builder); });
        FileNames names;
        // The tree is read after the failure code has been caught, so a cancelled run is inspected
        // as well.
        builder.Accept(names, 0, true);
        return names.names;
    }

    SInt16 fResources = 0;
    fs::path fDir;
    ScriptedPolicy fUser;
};

} // namespace

TEST_F(MP3DiscTest, IsAFilesDiscWithoutAudio) {
    std::unique_ptr<CDisc> disc(UDisc::NewDisc(16));
    ASSERT_NE(dynamic_cast<CMP3Disc*>(disc.get()), nullptr);
    EXPECT_EQ(disc->GetImageFileType(), OSType('M3Im'));
    EXPECT_FALSE(disc->CanHaveAudioTracks());
    EXPECT_TRUE(UDisc::DiscTypeSupported(16));
}

// Only an MP3 file without the suffix in any case is renamed, and only when
// the user says so; cancelling is the silent failure with the names as they were.
TEST_F(MP3DiscTest, MissingSuffixesAreAddedOnlyWhenAsked) {
    // Answer 1 adds the suffix, 2 declines, and 3 cancels, which comes back as code 1.
    const struct {
        SInt16 answer;
        SInt32 failure;
        std::set<std::string> names;
    } cases[] = {
        {1, 0, {"song.mp3", "loud.MP3", "notes"}},
        {2, 0, {"song", "loud.MP3", "notes"}},
        {3, 1, {"song", "loud.MP3", "notes"}},
    };
    for (const auto& c : cases) {
        // Starts at -1, which matches no row, so a code that was never filled in would show.
        // NamesAfter fills it, hence the order of the two checks.
        SInt32 failure = -1;
        EXPECT_EQ(NamesAfter(c.answer, &failure), c.names) << c.answer;
        EXPECT_EQ(failure, c.failure) << c.answer;
    }
}
