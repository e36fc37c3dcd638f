// Before a files-and-folders volume is laid out for a write, its sources are
// checked: an item whose file went away is shown in the verifier's dialog,
// whose answer either lets the item go or stops the write.
#include "tests/contents/ContentsTestSupport.h"

#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/LException.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/sessions/CVerifier.h"
#include "tests/support/LoopApplication.h"

#include <algorithm>
#include <memory>

namespace {

using namespace contentstest;

// Takes a source file away after the content has read it, and lets PrepareToWrite discover the
// loss. SetUp installs VerifierPanes, which makes the dialog's scroll pane and answers null for
// other names, and then starts the loop. The dialog is answered by a step that must be queued
// before PrepareToWrite is called. The outcome is read from a captured flag, the code of the
// exception and the builder's tree.
CView* VerifierPanes(const char* name) {
    return std::strcmp(name, "CScrollPane") == 0 ? new CScrollPane : nullptr;
}

class FilesNFoldersSourceCheckTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        // The factory is set through a static call and would outlast the fixture, so the old one
        // is kept for TearDown.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&VerifierPanes);
        fLoop = std::make_unique<LoopApplication>();
        fLoop->IApplication(50, 102400, 102400, 102400);
        MakeFixtureTree();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the loop goes while the panes' factory is still
        // installed.
        fLoop.reset();
        UAddDITLItems::SetPaneFactory(fFactory);
        ContentsTest::TearDown();
    }

    // Null when there is no front window of ours or its director is of another kind, so a caller
    // can test for the dialog without knowing what else is open.
    static CVerifier* FrontVerifier() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CVerifier*>(front->GetDirector()) : nullptr;
    }

    static bool Holds(CISOBuilder* builder, const std::string& name) {
        std::vector<std::string> names = Names(builder);
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::unique_ptr<LoopApplication> fLoop;
};

} // namespace

TEST_F(FilesNFoldersSourceCheckTest, AVanishedSourceIsShownAndTheAnswerDecidesTheWrite) {
    struct Case {
        long answer;
        bool writes;
    };
    for (Case c : {Case{LoopApplication::kCancelCommand, false}, Case{CVerifier::kOKCommand, true}}) {
        SCOPED_TRACE(c.answer);
        // Written anew on each pass, because the pass before has unlinked it.
        WriteFile("Tree/notes.text", "back again");
        CDataFilesNFolders content;
        TFSSpec tree = Spec("Tree");
        ASSERT_EQ(content.UseFSSpec(&tree, nullptr), noErr);
        CISOBuilder* builder = content.GetBuilder();
        ASSERT_TRUE(Holds(builder, "notes.text"));
        // Unlinked only after UseFSSpec, so the tree still names a file that is no longer on disk.
        ASSERT_EQ(unlink(Path("Tree/notes.text").c_str()), 0);
        // Any start other than 0 would do: a session start still at 0 afterwards shows that the
        // layout was not reached.
        fSessionRecorder.fNextWritable = 1234;

        bool shown = false;
        fLoop->steps.clear();
        // The step captures this pass's locals by reference, so it must not outlive the pass; the
        // clear above drops one left over.
        fLoop->steps.push_back([&] {
            CVerifier* dialog = FrontVerifier();
            shown = dialog != nullptr;
            if (dialog) dialog->DoCommand(c.answer);
        });
        // Stays 0 when PrepareToWrite returns normally. A cancel arrives as an exception of code
        // 1, caught here so that the tree can still be checked.
        SInt32 stopped = 0;
        try {
            content.PrepareToWrite(nullptr);
        } catch (const LException& e) {
            stopped = e.GetErrorCode();
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(stopped, c.writes ? 0 : 1);
        // Cancel leaves notes.text in the tree and the start at 0; OK removes the item and lays
        // the volume out at 1234.
        EXPECT_EQ(Holds(builder, "notes.text"), !c.writes) << "the item goes only when the user lets it go";
        EXPECT_EQ(builder->GetSessionStart(), c.writes ? 1234 : 0) << "the volume is laid out only for a write";
        EXPECT_TRUE(Holds(builder, "random.bin"));
    }
}

TEST_F(FilesNFoldersSourceCheckTest, SourcesThatAreAllThereAskNothing) {
    CDataFilesNFolders content;
    TFSSpec tree = Spec("Tree");
    ASSERT_EQ(content.UseFSSpec(&tree, nullptr), noErr);
    bool shown = false;
    // The flag turns true only if this step runs with a verifier in front, so it also stays false
    // when the step never runs.
    fLoop->steps.push_back([&] { shown = FrontVerifier() != nullptr; });
    content.PrepareToWrite(nullptr);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Holds(content.GetBuilder(), "notes.text"));
}
