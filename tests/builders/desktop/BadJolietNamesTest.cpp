// The report of names that are not valid Joliet names: the count in an
// alert, and the list of changed names saved where the user says.
#include "../../support/ScratchFolderTest.h"
#include "base/MacMemory.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A bad-name report is run from end to end without a real dialog. The fixture builds a small
// Joliet tree with one invalid name and installs a scripted user as the interaction policy;
// UISOBuilder::ReportBadJolietNames then asks that user, whose queued answers and save path decide
// the outcome. The tests look at the returned item, the recorded requests and the saved file. The
// same value is used as alert ID and item list ID.
constexpr short kAlert = 531;

// Answers alerts from a queue and the save dialog with a path (none:
// cancels); keeps what it was shown.
class ScriptedUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        alerts.push_back(alert);
        // An alert nobody queued an answer for is refused, so an unexpected one cannot use up a
        // later answer, and it still shows in the recorded alerts.
        if (answers.empty()) return alert.RefusalItem();
        SInt16 answer = answers.front();
        answers.pop_front();
        return answer;
    }
    OSStatus AnswerSaveFile(const SaveFileRequest& request, std::string& path, bool&) override {
        saves.push_back(request);
        // -128 is the Mac OS code for a cancel by the user.
        if (savePath.empty()) return -128;
        path = savePath;
        return noErr;
    }
    std::deque<SInt16> answers;
    std::string savePath;
    std::vector<AlertRequest> alerts;
    std::vector<SaveFileRequest> saves;
};

class BadJolietNamesTest : public ScratchFolderTest {
protected:
    BadJolietNamesTest() : ScratchFolderTest("joliet-report") {}

    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ScratchFolderTest::SetUp();
        fResources.AddAlert(kAlert, kAlert, 0x5555);
        // Items count from 1, so answer 1 is OK and 2 is Save List. The ^0 in the third item is
        // replaced by the count.
        fResources.AddItemList(kAlert, {{4, "OK"}, {4, "Save List"}, {8, "^0 names are not valid Joliet names."}});
        fResources.AddStringList(202, {});
        // The policy is global and points into this fixture, so TearDown has to take it out before
        // fUser is destroyed.
        SetInteractionPolicy(&fUser);
        fBuilder.SetNaming(CISOBuilder::kNamingJoliet);
        fBuilder.GetPrivate()->fRoot = new CISORootDir(0, 0, TCFString("Disc"), nullptr);
        UInt32 folder = 0;
        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Folder"), nullptr, &folder), noErr);
        // Joliet does not allow an asterisk in a name, which makes this the one bad name in the
        // tree.
        ASSERT_EQ(fBuilder.AddMemoryFile(folder, TCFString("star*name.txt"), NewHandle(1), 1, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("fine.txt"), NewHandle(1), 1, nullptr), noErr);
    }

    void TearDown() override {
        SetInteractionPolicy(nullptr);
        ScratchFolderTest::TearDown();
    }

    TempResourceFile fResources;
    ScriptedUser fUser;
    CISOBuilder fBuilder;
};

TEST_F(BadJolietNamesTest, TheListIsSavedAsATextFileInPlaceOfAnyThere) {
    // The older text is longer than the list, so any of it left behind after the save would show
    // in the comparison.
    WriteFile("names.txt", "an older file that is longer than the list");
    fUser.answers = {2};
    fUser.savePath = Path("names.txt");
    EXPECT_EQ(UISOBuilder::ReportBadJolietNames(fBuilder), 0);
    ASSERT_EQ(fUser.alerts.size(), 1u);
    EXPECT_EQ(fUser.alerts[0].alertID, kAlert);
    ASSERT_FALSE(fUser.alerts[0].texts.empty());
    EXPECT_EQ(fUser.alerts[0].texts[0], "1 names are not valid Joliet names.");
    ASSERT_EQ(fUser.saves.size(), 1u);
    EXPECT_EQ(fUser.saves[0].fileType, OSType('TEXT'));

    // Each level is indented by one more tab and a bad name is marked with exclamation marks. The
    // folders leading to it are listed, while the valid fine.txt is left out.
    EXPECT_EQ(ReadFile("names.txt"), "Disc\r\tFolder\r\t\tstar*name.txt !!!\r");
    unsigned long creator = 0, type = 0;
    UFSSpec::GetCreatorAndType(TFSSpec(Path("names.txt").c_str()), creator, type);
    EXPECT_EQ(creator, 'R*ch');
    EXPECT_EQ(type, 'TEXT');
}

TEST_F(BadJolietNamesTest, TheAnswerComesBackWhenNothingIsSaved) {
    fUser.answers = {1};
    EXPECT_EQ(UISOBuilder::ReportBadJolietNames(fBuilder), 1);
    EXPECT_TRUE(fUser.saves.empty());

    // Answer 2 still comes back after a cancelled save, whereas a completed save gives 0. The
    // alert count therefore stands at two from here on.
    fUser.answers = {2}; // the save dialog is cancelled
    EXPECT_EQ(UISOBuilder::ReportBadJolietNames(fBuilder), 2);
    EXPECT_EQ(fUser.saves.size(), 1u);

    fBuilder.SetNaming(CISOBuilder::kNamingMac);
    EXPECT_EQ(UISOBuilder::ReportBadJolietNames(fBuilder), 0);
    EXPECT_EQ(fUser.alerts.size(), 2u) << "no alert outside Joliet naming";

    fBuilder.SetNaming(CISOBuilder::kNamingJoliet);
    // Removing the folder takes the bad name inside it along, leaving fine.txt.
    ASSERT_EQ(fBuilder.Remove(0, TCFString("Folder")), noErr);
    EXPECT_EQ(UISOBuilder::ReportBadJolietNames(fBuilder), 0);
    EXPECT_EQ(fUser.alerts.size(), 2u) << "no alert when every name is valid";
}

} // namespace
