// The check of a data tree's sources before a write, over a real builder and
// a folder on disk whose files the test deletes; the list of missing items
// runs as a modal dialog of the application's own loop, answered by steps.
#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/sessions/CFailedList.h"
#include "src/ui/sessions/CVerifier.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/LoopApplication.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {


// A progress window in front waits for an idle pass to know it is up; any
// other dialog left in front is cancelled.
class VerifierLoop : public LoopApplication {
public:
    void Idle() override {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        // With a progress window in front, the idle turn goes to the normal event pass and the
        // window stays; with none or another director there, control falls through to the cancel
        // below.
        if (front && dynamic_cast<CProgressDLOG*>(front->GetDirector())) return CApplication::Process1Event();
        CancelFrontDialog();
    }
};

// Answers an alert with the item the request itself names as its refusal, so an unexpected
// question is declined at once instead of holding up the test.
class RefusingUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
};

// Builds the panes that a dialog's resources name by class. The match is exact and case-sensitive,
// and an unknown name gives null.
CView* SessionPanes(const char* name) {
    if (std::strcmp(name, "CScrollPane") == 0) return new CScrollPane;
    if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

class VerifierTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        // The policy and the observer are installed as pointers to members of this fixture, so
        // TearDown has to clear them before the fixture is destroyed.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The pane factory is shared by the whole process; the one found here is kept so that
        // TearDown can put it back.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&SessionPanes);
        fApplication = std::make_unique<VerifierLoop>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The process id keeps test processes running side by side out of each other's folder, and
        // remove_all clears what an earlier process with the same id may have left.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-verifier-" + std::to_string(getpid()));
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder / "Disc");
    }
    void TearDown() override {
        // The application goes first, while the resources, the pane factory and the policy it ran
        // with are still in place.
        fApplication.reset();
        UAddDITLItems::SetPaneFactory(fFactory);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / "Disc" / name).string(); }
    // Creates the parent folders too, so a name such as "Outer/Inner/gone" works without
    // MakeFolder.
    void MakeFile(const std::string& name) const {
        std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
        std::ofstream(Path(name)) << "data";
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(Path(name)); }
    // Deletes on disk and leaves the builder alone: its tree keeps the entry, and that difference
    // is what the verification has to find.
    void Delete(const std::string& name) const { std::filesystem::remove(Path(name)); }

    // The folder "Disc" becomes the tree's root.
    void AddDisc() {
        TCFString name("Disc");
        TFSSpec spec((fFolder / "Disc").string().c_str());
        ASSERT_EQ(fBuilder.AddHFSNode(0, spec, &name, 1, nullptr, nullptr), noErr);
    }

    // Every path of the tree below the root, folders ending in '/'.
    std::set<std::string> Tree() { return TreeOf(0, ""); }
    // Walks the tree depth first and collects paths with the prefix built up so far: Mixed gives
    // "Mixed/", then its file gives "Mixed/kept". Entries are numbered from 1, and directory 0
    // stands for the root here.
    std::set<std::string> TreeOf(UInt32 dir, const std::string& prefix) {
        std::set<std::string> paths;
        long count = fBuilder.GetNumSubnodes(dir);
        for (long i = 1; i <= count; ++i) {
            TCFString name;
            fBuilder.GetName(dir, i, name);
            char buffer[256];
            std::string path = prefix + name.CString(sizeof buffer - 1, buffer);
            // A null subdirectory marks the entry as a file, which ends the recursion on this
            // branch.
            CISODir* sub = fBuilder.FindDir(dir, true)->GetSubDir(i);
            if (!sub) {
                paths.insert(path);
                continue;
            }
            paths.insert(path + "/");
            std::set<std::string> below = TreeOf(sub->GetID(), path + "/");
            paths.insert(below.begin(), below.end());
        }
        return paths;
    }

    // Null when no window is in front or when its director is of another class, so a step can use
    // it to ask whether the list of missing items is up.
    static CVerifier* Dialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CVerifier*>(front->GetDirector()) : nullptr;
    }

    short fResources = -1;
    RefusingUser fUser;
    AlertRecorder fAlerts;
    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::unique_ptr<LoopApplication> fApplication;
    std::filesystem::path fFolder;
    CISOBuilder fBuilder;
};

TEST_F(VerifierTest, OnlyATreeOfMoreThanAHundredFilesShowsItsProgress) {
    struct Case {
        int files;
        bool shown;
    };
    // The two cases sit on either side of the limit: 100 files give no dialog, 101 give one.
    for (Case c : {Case{100, false}, Case{101, true}}) {
        SCOPED_TRACE(c.files);
        std::filesystem::remove_all(fFolder / "Disc");
        // Odd numbers go into Sub and even ones beside it, so 101 files split into 51 and 50.
        // Neither folder passes the limit alone, and the count has to take in the nested files.
        for (int i = 0; i < c.files; ++i)
            MakeFile((i % 2 ? "Sub/f" : "f") + std::to_string(i));
        CISOBuilder builder;
        TCFString name("Disc");
        ASSERT_EQ(builder.AddHFSNode(0, TFSSpec((fFolder / "Disc").string().c_str()), &name, 1, nullptr, nullptr),
                  noErr);
        std::unique_ptr<CProgressDLOG> progress(CVerifier::MakeProgressDialog(&builder));
        ASSERT_EQ(progress != nullptr, c.shown);
        if (!progress) continue;
        // The total is 101 and not 102: the folder Sub is no item to be checked.
        EXPECT_EQ(progress->GetTotalToDo(), c.files);
        EXPECT_TRUE(progress->GetWindow()->GetTitle() == builder.GetVolumeName());
    }
}

// Sub holds only failed files and goes with them; Mixed keeps its other
// file; Outer, emptied only by the pruning of Inner, stays; the root stays
// although its only failed file went.
TEST_F(VerifierTest, FailedItemsGoWithTheFoldersTheyAloneFilled) {
    for (const char* file : {"gone.txt", "Sub/a", "Sub/b", "Mixed/gone", "Mixed/kept", "Outer/Inner/gone"})
        MakeFile(file);
    // The tree must be built while the files still exist; deleted earlier, they would never enter
    // it and nothing would be missing.
    AddDisc();
    for (const char* file : {"gone.txt", "Sub/a", "Sub/b", "Mixed/gone", "Outer/Inner/gone"})
        Delete(file);
    CArray failed(sizeof(tISOMissingItem), CVerifier::kFailedBlock);
    CVerifier::DoVerification(&fBuilder, failed);
    // One entry for each deleted file. The folders are still on disk, so they are not reported
    // even where they are now empty.
    EXPECT_EQ(failed.GetNumItems(), 5);
    CVerifier::RemoveItemsFromBuilder(&fBuilder, failed);
    EXPECT_EQ(Tree(), (std::set<std::string>{"Mixed/", "Mixed/kept", "Outer/"}));
    ASSERT_NE(fBuilder.GetRoot(), nullptr);
}

TEST_F(VerifierTest, TheAnswerToTheListDecidesTheWrite) {
    struct Case {
        const char* name;
        bool deleteOne;
        bool ok;
        bool expected;
        std::set<std::string> tree;
    };
    const Case cases[] = {
        {"all present: no dialog", false, false, true, {"a", "b"}},
        {"OK removes", true, true, true, {"b"}},
        {"Cancel keeps the tree", true, false, false, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(fFolder / "Disc");
        MakeFile("a");
        MakeFile("b");
        // The builder is shared by the cases, so the tree of the last one is emptied before Disc
        // is added as the root again.
        fBuilder.Remove(0, 0);
        AddDisc();
        fBuilder.SortByMacNames(0, 1);
        if (c.deleteOne) Delete("a");
        std::vector<std::string> listed;
        bool dialogSeen = false;
        // A case without a dialog may leave its step unrun. That step refers to locals of its own
        // round, so it has to be dropped before the next one starts.
        fApplication->steps.clear();
        // Runs from inside the modal loop that VerifyISOBuilder starts, since that call does not
        // return until the dialog is answered.
        fApplication->steps.push_back([&] {
            CVerifier* dialog = Dialog();
            if (!dialog) return;
            dialogSeen = true;
            CFailedList* list = dialog->GetList();
            for (short row = 0; row < list->GetArray()->GetNumItems(); ++row) {
                char buffer[256];
                listed.push_back(list->NameOfRow(row).CString(sizeof buffer - 1, buffer));
            }
            // When OK is not wanted the step gives no answer, and the loop's Idle then cancels the
            // dialog, which is the Cancel case.
            if (c.ok) dialog->DoCommand(CVerifier::kOKCommand);
        });
        EXPECT_EQ(CVerifier::VerifyISOBuilder(&fBuilder), c.expected);
        EXPECT_EQ(dialogSeen, c.deleteOne);
        if (c.deleteOne) {
            EXPECT_EQ(listed, std::vector<std::string>{"a"});
        }
        // After Cancel the tree still lists "a" although the file is gone from the disk; the
        // removal depends on OK.
        EXPECT_EQ(Tree(), c.tree);
    }
}

TEST_F(VerifierTest, ARowTheTreeNoLongerKnowsShowsQuestionMarks) {
    MakeFile("a");
    AddDisc();
    CArray failed(sizeof(tISOMissingItem), CVerifier::kFailedBlock);
    // The root holds one entry, so entry 7 names nothing in the tree, as if the tree had changed
    // after the check.
    tISOMissingItem stale = {fBuilder.GetRoot()->GetID(), 7, fnfErr};
    failed.Add(&stale);
    auto* dialog = new CVerifier;
    dialog->IVerifier(&fBuilder, &failed);
    char buffer[32];
    EXPECT_STREQ(dialog->GetList()->NameOfRow(0).CString(sizeof buffer - 1, buffer), "???");
    delete dialog;
}

// Nobody at the screen: the list is a question that the interaction policy
// answers at once ('DITL' item 1 removes, 2 declines the write); no dialog
// comes up that would wait for a click.
class HeadlessUser : public RefusingPolicy {
public:
    // Keeps a copy of the request for the test to examine afterwards and returns the answer set
    // for the current case.
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        asked.push_back(alert);
        return answer;
    }
    SInt16 answer = 0;
    std::vector<AlertRequest> asked;
};

TEST_F(VerifierTest, HeadlessTheListIsAQuestionToThePolicyAnsweredAtOnce) {
    struct Case {
        const char* name;
        SInt16 answer;
        bool expected;
        std::set<std::string> tree;
    };
    const Case cases[] = {
        {"Remove", CVerifier::kRemoveItem, true, {"b"}},
        {"Don't Write", CVerifier::kDontWriteItem, false, {"a", "b"}},
    };
    HeadlessUser user;
    // Takes the place of the fixture's policy, under which the same call brings up the modal
    // dialog.
    SetInteractionPolicy(&user);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(fFolder / "Disc");
        MakeFile("a");
        MakeFile("b");
        fBuilder.Remove(0, 0);
        AddDisc();
        fBuilder.SortByMacNames(0, 1);
        Delete("a");
        user.answer = c.answer;
        user.asked.clear();
        bool dialogSeen = false;
        fApplication->steps.clear();
        // Once a dialog has been seen the flag stays set, so a later look that finds none cannot
        // hide it.
        fApplication->steps.push_back([&] { dialogSeen = dialogSeen || Dialog() != nullptr; });
        EXPECT_EQ(CVerifier::VerifyISOBuilder(&fBuilder), c.expected);
        EXPECT_FALSE(dialogSeen);
        // Fatal on a mismatch, because the next line takes the first request by index.
        ASSERT_EQ(user.asked.size(), 1u);
        const AlertRequest& asked = user.asked[0];
        EXPECT_EQ(asked.alertID, CVerifier::kDialogID);
        EXPECT_EQ(asked.ButtonTitle(CVerifier::kRemoveItem), "Remove");
        EXPECT_EQ(asked.ButtonTitle(CVerifier::kDontWriteItem), "Don't Write");
        // A policy that simply refuses thus declines the write and keeps the tree.
        EXPECT_EQ(asked.RefusalItem(), CVerifier::kDontWriteItem);
        ASSERT_EQ(asked.texts.size(), 2u);
        EXPECT_NE(asked.texts[0].find("can no longer be found"), std::string::npos);
        // The second text is the list itself; with one missing file it is just that file's name.
        EXPECT_EQ(asked.texts[1], "a");
        EXPECT_EQ(Tree(), c.tree);
    }
    // user is a local of this test, so the policy has to point back to the fixture's own before
    // user goes out of scope.
    SetInteractionPolicy(&fUser);
}

} // namespace
