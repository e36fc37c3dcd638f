// The import-session dialog over the emulated recorder: a disc whose two
// sessions xorriso wrote, audio discs, an empty tray and a session whose
// volume cannot be read. The dialog runs in the application's own loop; each
// step lets it check the recorder once, as its idle time does.
#include "tests/platform/carbon/ModelFixture.h"

#include "base/Endian.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/sessions/CImportSessionDLOG.h"
#include "src/ui/sessions/CSessionList.h"
#include "src/ui/sessions/tImportSessionInfo.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/EmulatedCDRecorder.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/ui/TwoSessionDisc.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Runs the real dialog against a medium file written for each case and checks what it lists,
// enables and returns. Except where no recorder is wanted, a test fills or empties fImage, writes
// the medium with a layout, starts the drive with Load and then calls RunDialog. RunDialog queues
// its step before it enters GetSession, since that call returns only when the dialog has ended;
// the step makes the checks and hands the dialog to the test's lambda. Fault rules are added and
// the command log cleared between Load and RunDialog, so the counts of reads and ejects start
// there.
constexpr long kTicksOfCheck = CImportSessionDLOG::kCheckTicks * 1000000000LL / 60 + 1;

// Answers each alert at once with its refusal item, so an alert raised inside the dialog's loop
// does not wait for a user.
class RefusingUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
};

// Makes a pane from its class name for UAddDITLItems. A name other than CScrollPane gives null, so
// a further pane class would need its own branch here.
CView* SessionPanes(const char* name) {
    if (std::strcmp(name, "CScrollPane") == 0) return new CScrollPane;
    return nullptr;
}

std::string Text(const TCFString& text) {
    char buffer[256];
    // The length passed is 255 of the 256 bytes, and the returned string copies the characters
    // before the local buffer goes out of scope.
    return text.CString(sizeof buffer - 1, buffer);
}

class ImportSessionTest : public ModelTest {
protected:
    // The emulated drive's waits yield the main thread of the thread library.
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        // The policy and the observer are members of this fixture but are installed globally, so
        // TearDown has to clear both before the fixture is destroyed.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The factory is global too; the one found here is kept so that TearDown can put it back
        // for later tests.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&SessionPanes);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        std::string pattern = "/tmp/kavor-sessions-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern holds the real folder name
        // only after the call has succeeded.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        fFolder = pattern;
    }
    void TearDown() override {
        // The recorder goes first because its medium lies in the folder removed below; the
        // application goes before the resource file it ran with is closed.
        fRecorder.Stop();
        fApplication.reset();
        UAddDITLItems::SetPaneFactory(fFactory);
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        RunCommand("rm -rf '" + fFolder + "'");
        ModelTest::TearDown();
    }

    std::string Path(const std::string& name) const { return fFolder + "/" + name; }

    // Fills fImage and puts it on the medium. An ASSERT here returns from this helper alone, which
    // is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    void MakeXorrisoDisc() {
        ASSERT_TRUE(twosessiondisc::MakeImage(fFolder, fImage));
        // Standard error is merged into the output so that the patterns find the session lines on
        // whichever stream they are printed. The starts 32 and 64 are pinned here because the
        // tests below compute block addresses from them.
        std::string toc = RunCommand("xorriso -indev '" + Path("disc.iso") + "' -toc 2>&1");
        ASSERT_TRUE(std::regex_search(toc, std::regex(R"(ISO session\s*:\s*1\s*,\s*32\s*,)"))) << toc;
        ASSERT_TRUE(std::regex_search(toc, std::regex(R"(ISO session\s*:\s*2\s*,\s*64\s*,)"))) << toc;
        WriteMedium(twosessiondisc::Layout(fImage.size()));
    }

    // The volume space size the descriptor of the session at start gives.
    UInt32 DescriptorSize(UInt32 start) const { return ReadBE32(fImage.data() + (start + 16) * 2048 + 84); }

    void WriteMedium(const std::string& layout) { twosessiondisc::WriteMedium(fFolder, fImage, layout); }

    // Needs a medium.bin written beforehand by WriteMedium; false when the recorder does not
    // start.
    bool Load() { return fRecorder.Start(MmcSimMedium::CDR, Path("medium.bin"), &fClock) != nullptr; }

    // Looks at the front window alone: null when there is no window or when the front one belongs
    // to another director, such as after the dialog has closed.
    static CImportSessionDLOG* Dialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CImportSessionDLOG*>(front->GetDirector()) : nullptr;
    }

    // One check of the recorder, half a second after the one before.
    void Check() {
        // kTicksOfCheck turns ticks of 1/60 second into nanoseconds. The division cuts off any
        // fraction, so one is added to land past the interval: half a second, 30 ticks, gives
        // 500,000,001.
        fClock.Advance(kTicksOfCheck);
        long sleep = 0;
        if (CImportSessionDLOG* dialog = Dialog()) dialog->Dawdle(&sleep);
    }

    // Runs the dialog; look sees it after each of checks checks, and the
    // dialog is then cancelled unless look ended it. True when it gave a
    // session.
    bool RunDialog(tImportSessionInfo& info, int checks, const std::function<void(CImportSessionDLOG&)>& look) {
        // Captures checks and look by value, since the step is run later from the dialog's loop. A
        // failed ASSERT leaves this lambda only, not the test.
        fApplication->steps.push_back([this, checks, look] {
            CImportSessionDLOG* dialog = Dialog();
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < checks; ++i) Check();
            look(*dialog);
        });
        try {
            CImportSessionDLOG::GetSession(info);
            return true;
        } catch (const LException& e) {
            // Leaving without a session arrives as an LException with code 1. Another code fails
            // the test here, yet still counts as no session.
            EXPECT_EQ(e.GetErrorCode(), 1);
            return false;
        }
    }

    static bool OKActive(CImportSessionDLOG& dialog) {
        // A view that is missing or is not a CButton counts as inactive.
        auto* ok = dynamic_cast<CButton*>(dialog.FindViewByID(CImportSessionDLOG::kOKItem));
        return ok && ok->PeekActive();
    }

    static std::string Caption(CImportSessionDLOG& dialog) {
        auto* caption = dynamic_cast<CStaticTextControl*>(dialog.FindViewByID(CImportSessionDLOG::kCaptionItem));
        // A hidden caption reads as empty, so comparing with "" checks that the user sees no
        // message, whatever title the view still holds.
        return caption && caption->IsVisible() ? Text(caption->GetTitle()) : std::string();
    }

    // READ(10) commands of one block.
    int ReadsOf(UInt32 block) {
        int reads = 0;
        // 0x28 is READ(10), whose bytes 2 to 5 hold the starting block, high byte first. The
        // transfer length is not looked at, so a read that starts earlier and runs across the
        // block is not counted.
        for (const auto& cdb : fRecorder.Sim().CommandLog())
            if (cdb.size() >= 10 && cdb[0] == 0x28 && ReadBE32(cdb.data() + 2) == block) ++reads;
        return reads;
    }

    int Ejects() {
        int ejects = 0;
        // 0x1B is START STOP UNIT. Of the two low bits of byte 4, 0x02 is load/eject and 0x01 is
        // start; 0x02 alone ejects, while 0x03 would load the tray.
        for (const auto& cdb : fRecorder.Sim().CommandLog())
            if (cdb.size() >= 6 && cdb[0] == 0x1B && (cdb[4] & 0x03) == 0x02) ++ejects;
        return ejects;
    }

    short fResources = -1;
    RefusingUser fUser;
    AlertRecorder fAlerts;
    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::unique_ptr<LoopApplication> fApplication;
    std::string fFolder;
    // The disc image as raw bytes in blocks of 2048; left empty for the audio discs, which are
    // described by their layout alone.
    std::string fImage;
    EmulatedCDRecorder fRecorder;
};

TEST_F(ImportSessionTest, BothSessionsAreListedUnderTheNamesTheFlagAsksFor) {
    ASSERT_NO_FATAL_FAILURE(MakeXorrisoDisc());
    ASSERT_TRUE(Load());
    struct Case {
        bool joliet;
        const char *first, *second;
    };
    // Joliet keeps 16 characters of a volume name, ISO 9660 32.
    for (Case c : {Case{false, "Kavor first session", "Kavor second session"},
                   Case{true, "Kavor first sess", "Kavor second ses"}}) {
        SCOPED_TRACE(c.joliet);
        // Made afresh for each case, so a session, start or name returned by the first run cannot
        // satisfy the checks of the second.
        tImportSessionInfo info{};
        info.mode = tImportSessionInfo::kImportAsTree;
        info.joliet = c.joliet;
        bool chosen = RunDialog(info, 1, [&](CImportSessionDLOG& dialog) {
            CSessionList* list = dialog.GetList();
            ASSERT_EQ(list->GetRowCount(), 2);
            EXPECT_EQ(Text(list->NameOfRow(0)), c.first);
            EXPECT_EQ(Text(list->NameOfRow(1)), c.second);
            for (short row : {0, 1}) {
                // The descriptor lies 16 blocks after the session's start: for start 32 that is
                // block 48, and the size is read at byte 48 * 2048 + 84 = 98388.
                UInt32 size = DescriptorSize(row == 0 ? 32 : 64);
                EXPECT_EQ(Text(list->SizeOfRow(row)), Text(BytesToMBString(Int64(size) * 2048, 1))) << row;
                EXPECT_FALSE(list->DateOfRow(row).IsEmpty()) << row;
            }
            // The table of contents counts the pregap; the volume knows its own end.
            EXPECT_NE(DescriptorSize(64), UInt32(fImage.size() / 2048 - 64 + 150));
            EXPECT_EQ(list->GetSelectedSession(false), 2) << "the last session comes selected";
            EXPECT_TRUE(OKActive(dialog));
            EXPECT_EQ(Caption(dialog), "");
            // With a usable session selected, a double click ends the dialog as OK does, so
            // RunDialog returns true.
            dialog.DoCommand(CImportSessionDLOG::kDoubleClickCommand);
        });
        ASSERT_TRUE(chosen);
        // Sessions are numbered from 1 while rows count from 0, so row 1 is session 2; start is
        // the block where that session begins.
        EXPECT_EQ(info.session, 2);
        EXPECT_EQ(info.start, 64u);
        EXPECT_EQ(info.mode, tImportSessionInfo::kImportAsTree);
        EXPECT_EQ(Text(TCFString(info.name)), c.second);
    }
}

TEST_F(ImportSessionTest, TheFirstSessionGoesIntoAFolderWhenTheUserAsks) {
    ASSERT_NO_FATAL_FAILURE(MakeXorrisoDisc());
    ASSERT_TRUE(Load());
    tImportSessionInfo info{};
    info.mode = tImportSessionInfo::kImportAsTree;
    bool chosen = RunDialog(info, 1, [&](CImportSessionDLOG& dialog) {
        // A Point holds the vertical part first, so this is row 0, column 0. The row has to be
        // picked because the last session comes selected.
        dialog.GetList()->SelectCell(Point{0, 0}, false, true);
        auto* group = dynamic_cast<CRadioGroupPane*>(dialog.FindViewByID(CImportSessionDLOG::kModeGroupItem));
        ASSERT_NE(group, nullptr);
        // The mode went in as kImportAsTree, so the kImportIntoFolder expected below can only come
        // from this choice in the group.
        group->SetStationID(CImportSessionDLOG::kIntoFolderItem);
        dialog.DoCommand(CImportSessionDLOG::kOKCommand);
    });
    ASSERT_TRUE(chosen);
    EXPECT_EQ(info.session, 1);
    EXPECT_EQ(info.start, 32u);
    EXPECT_EQ(info.mode, tImportSessionInfo::kImportIntoFolder);
    EXPECT_EQ(Text(TCFString(info.name)), "Kavor first session");
}

TEST_F(ImportSessionTest, AnAudioSessionIsListedButCannotBeChosen) {
    struct Case {
        const char* layout;
        const char* name;
    };
    for (Case c : {Case{"session 1 closed\ntrack 1 0 3000 0 1\n", "Audio (1 track)"},
                   Case{"session 1 closed\ntrack 1 0 3000 0 1\ntrack 2 3150 3000 0 1\ntrack 3 6300 3000 0 1\n",
                        "Audio (3 tracks)"}}) {
        SCOPED_TRACE(c.name);
        // The second case has to stop the recorder of the first before a new medium is written and
        // loaded.
        fRecorder.Stop();
        fImage.clear();
        WriteMedium(c.layout);
        ASSERT_TRUE(Load());
        tImportSessionInfo info{};
        bool chosen = RunDialog(info, 1, [&](CImportSessionDLOG& dialog) {
            CSessionList* list = dialog.GetList();
            ASSERT_EQ(list->GetRowCount(), 1);
            EXPECT_EQ(Text(list->NameOfRow(0)), c.name);
            EXPECT_TRUE(list->SizeOfRow(0).IsEmpty());
            EXPECT_FALSE(OKActive(dialog));
            // A double click on the row ends nothing.
            dialog.DoCommand(CImportSessionDLOG::kDoubleClickCommand);
            // An end command of 0 means the dialog is still running; it is then cancelled, and
            // RunDialog gives false.
            EXPECT_EQ(dialog.GetEndCommand(), 0);
        });
        EXPECT_FALSE(chosen);
    }
}

TEST_F(ImportSessionTest, AnEmptyTrayThatReportsAnErrorIsEjectedOnce) {
    fImage.clear();
    WriteMedium("session 1 closed\ntrack 1 0 3000 0 1\n");
    ASSERT_TRUE(Load());
    // The eject counted at the end presupposes a drive with a tray.
    ASSERT_TRUE(gRecorder->HasTray());
    std::string error;
    // 0x00 is TEST UNIT READY, and sense 02/3A/01 means not ready, medium not present, tray
    // closed. The rule is added after Load so that the recorder starts normally.
    ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("fail 0x00 sense 02/3A/01", &error)) << error;
    fRecorder.Sim().ClearCommandLog();
    tImportSessionInfo info{};
    // Three checks meet the same error, so the single eject counted below shows that later checks
    // do not repeat it.
    RunDialog(info, 3, [&](CImportSessionDLOG& dialog) {
        EXPECT_EQ(dialog.GetState(), CImportSessionDLOG::kNoDisc);
        EXPECT_EQ(dialog.GetList()->GetRowCount(), 0);
        EXPECT_EQ(Caption(dialog), Text(TCFString(CImportSessionDLOG::kStrings, CImportSessionDLOG::kNoDiscItem)));
        EXPECT_FALSE(OKActive(dialog));
    });
    EXPECT_EQ(Ejects(), 1);
}

TEST_F(ImportSessionTest, ADescriptorUnreadableAfterTenTriesLeavesItsSessionUnusable) {
    ASSERT_NO_FATAL_FAILURE(MakeXorrisoDisc());
    ASSERT_TRUE(Load());
    std::string error;
    // Block 48 is the first session's descriptor, 32 + 16. The second session's, at 64 + 16 = 80,
    // stays readable, so its row must still show its name.
    ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("unreadable 48", &error)) << error;
    fRecorder.Sim().ClearCommandLog();
    tImportSessionInfo info{};
    RunDialog(info, 1, [&](CImportSessionDLOG& dialog) {
        CSessionList* list = dialog.GetList();
        ASSERT_EQ(list->GetRowCount(), 2);
        EXPECT_EQ(Text(list->NameOfRow(0)),
                  Text(TCFString(CImportSessionDLOG::kStrings, CImportSessionDLOG::kUnreadableItem)));
        EXPECT_TRUE(list->DateOfRow(0).IsEmpty());
        EXPECT_EQ(Text(list->NameOfRow(1)), "Kavor second session");
        list->SelectCell(Point{0, 0}, false, true);
        // 0 stands for no usable session, which no real session can be confused with as they are
        // numbered from 1.
        EXPECT_EQ(list->GetSelectedSession(false), 0);
        EXPECT_FALSE(OKActive(dialog));
    });
    // One check is run, so all ten reads of the block belong to it.
    EXPECT_EQ(ReadsOf(48), 10);
}

TEST_F(ImportSessionTest, AnUnreadableTableOfContentsIsReportedAndTheDiscEjected) {
    ASSERT_NO_FATAL_FAILURE(MakeXorrisoDisc());
    ASSERT_TRUE(Load());
    std::string error;
    // 0x43 is the command that reads the table of contents, and sense 03/11/00 is an unrecovered
    // read error of the medium.
    ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("fail 0x43 sense 03/11/00", &error)) << error;
    fRecorder.Sim().ClearCommandLog();
    tImportSessionInfo info{};
    RunDialog(info, 1, [&](CImportSessionDLOG& dialog) {
        EXPECT_EQ(dialog.GetList()->GetRowCount(), 0);
        EXPECT_FALSE(OKActive(dialog));
    });
    std::string message = Text(TCFString(CImportSessionDLOG::kTOCMessages, CImportSessionDLOG::kTOCUnreadableItem));
    // An empty expected message could match an empty alert text and pass for nothing.
    ASSERT_FALSE(message.empty());
    bool reported = false;
    for (const AlertRequest& alert : fAlerts.shown)
        for (const std::string& text : alert.texts) reported = reported || text == message;
    EXPECT_TRUE(reported);
    EXPECT_EQ(Ejects(), 1);
}

TEST_F(ImportSessionTest, ARecorderThatCannotAddSessionsOpensNoDialog) {
    tImportSessionInfo info{};
    // Without a recorder GetSession has to give up with the same code 1 as a cancel. The step
    // queued by RunDialog is never reached; if it ran, its ASSERT on the dialog would fail.
    gRecorder = nullptr;
    EXPECT_FALSE(RunDialog(info, 0, [](CImportSessionDLOG&) {}));
    EXPECT_EQ(Dialog(), nullptr);
}

} // namespace
