// The CD-title service's dialogs in the application's own loop, against a
// CDDB server on the loopback: the choice among several matching discs
// (dialog 1023) and the genre of a submission (dialog 1025), answered by
// the scripted user's steps.
#include "tests/audio/titles/FakeCDDBServer.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/TestPaths.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/audio/titles/CFuzzyDLOG.h"
#include "src/audio/titles/CGenreDLOG.h"
#include "src/audio/titles/CTitles.h"
#include "src/audio/titles/CTitlesTable.h"
#include "src/audio/titles/UCDDB.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/UAddDITLItems.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"
#include "src/ui/progress/CProgressDLOG.h"

#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/UMessenger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using cddbtest::AudioCD;
using cddbtest::FakeCDDBServer;

namespace {

// Makes the two pane classes the progress dialog needs by their names; any other name gives null.
CView* ProgressPanes(const char* name) {
    if (std::strcmp(name, "CProgressBar") == 0) return new CProgressBar;
    if (std::strcmp(name, "CCaption") == 0) return new CCaption;
    return nullptr;
}

// The progress dialog waits for the service; any other dialog left in front
// once the steps ran out is cancelled.
class TitlesLoop : public LoopApplication {
public:
    void Idle() override {
        // Named with its class, the call goes straight to CApplication's own event handling and
        // past any override of it.
        if (ProgressInFront()) return CApplication::Process1Event();
        CancelFrontDialog();
    }
    // The progress dialog waits for an idle pass to know it is up.
    void LetProgressRun() {
        if (ProgressInFront()) CApplication::Process1Event();
    }
    // No front window, or one whose director is of another class, gives false.
    static bool ProgressInFront() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front && dynamic_cast<CProgressDLOG*>(front->GetDirector());
    }
};

std::string U(const TCFString& text) {
    char out[512];
    text.UTF8(sizeof out - 1, out);
    return out;
}

// Builds the reply to a read command for a disc of two tracks. For jazz, Bob and Green the disc
// title is "Bob / Green" and the second track "Green two", so a test can tell from the titles
// which entry was read.
std::string Read(const std::string& category, const std::string& artist, const std::string& title) {
    return "210 " + category + " 0000000" + " CD database entry follows\r\n# xmcd\r\nDTITLE=" + artist + " / " +
           title + "\r\nTTITLE0=" + title + " one\r\nTTITLE1=" + title + " two\r\n.\r\n";
}

class TitleDialogsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        // The factory is global, so the one in place is remembered for TearDown to put back.
        fFactory = UAddDITLItems::GetPaneFactory();
        UAddDITLItems::SetPaneFactory(&ProgressPanes);
        fApplication = std::make_unique<TitlesLoop>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        char pattern[] = "/tmp/kavor-cddb-dialogs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fDir = pattern;
        // The setting is changed for the whole process, so its old value is kept; TearDown treats
        // an empty value like an unset one.
        const char* old = getenv("XDG_CONFIG_HOME");
        fOld = old ? old : "";
        setenv("XDG_CONFIG_HOME", fDir.c_str(), 1);
        fs::create_directories(fDir / "Kavor");
    }
    void TearDown() override {
        // The application goes first, while the policy, the observer and the resources it was
        // created with are still in place.
        fApplication.reset();
        UAddDITLItems::SetPaneFactory(fFactory);
        SetInteractionObserver(nullptr);
        // The policy and the observer are members of this fixture, so the global pointers to them
        // have to be cleared before it is destroyed.
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        if (fOld.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
        // The messages made a messenger of their own; a later test may set another.
        delete UMessenger::DefaultMessenger();
        fs::remove_all(fDir);
        ModelTest::TearDown();
    }

    void UseServer(int port) {
        std::ofstream(fDir / "Kavor" / "titles.conf") << "server = 127.0.0.1:" << port << "\ntimeout = 5\n";
    }
    // Compares by the message's number in the resources, not by its wording, and accepts it as a
    // part of a longer alert text.
    bool Shown(short item) {
        std::string text = U(TCFString(UCDDB::kMessages, item));
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& t : alert.texts)
                if (t.find(text) != std::string::npos) return true;
        return false;
    }

    // Gives null both when there is no window and when the front dialog is of another class, so a
    // step can simply ask again.
    template <class T> static T* Front() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<T*>(front->GetDirector()) : nullptr;
    }
    // A step that acts once the dialog T is in front: until then it waits
    // for the next empty queue, a bounded number of times.
    template <class T> void When(std::function<void(T*)> act) {
        // Steps run in the order they were added, so a test has to queue them before the call that
        // opens the dialog, because that call returns only after the dialog has been answered.
        fApplication->steps.push_back([this, act] { Retry<T>(*fApplication, act, 1000); });
    }
    // If the dialog isn't there yet, the step puts itself back at the front of the queue with one
    // try less, so later steps can't overtake it. Each try is a new step and not a nested call, so
    // even 1000 of them don't deepen the stack.
    template <class T> static void Retry(TitlesLoop& loop, std::function<void(T*)> act, int tries) {
        if (T* dialog = Front<T>()) return act(dialog);
        if (tries <= 0) {
            // The failure is recorded and the step dropped, without stopping the test, so the loop
            // can still come to its end.
            ADD_FAILURE() << "the dialog never came";
            return;
        }
        loop.steps.push_front([&loop, act, tries] { Retry<T>(loop, act, tries - 1); });
        // Gives a progress dialog one pass of the event loop, without which the dialog waited for
        // might never get to open.
        loop.LetProgressRun();
    }

    // Turns a frame in the pane's own coordinates into window coordinates, takes its centre and
    // adds the window's place on the screen. A button from 10 to 30 in a window whose content
    // begins at 40 is clicked at 40 + 20 = 60.
    static Point Global(CPane* pane, const LongRect& frame) {
        Rect local;
        pane->FrameToWindR(&frame, &local);
        Rect content;
        pane->GetWindow()->GetBounds(&content);
        return Point{short(content.top + (local.top + local.bottom) / 2),
                     short(content.left + (local.left + local.right) / 2)};
    }
    static void Click(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        HeadlessPresenter::Click(Global(pane, frame));
    }
    // A Point holds the vertical part first, so the row comes before the column. Rows count from 0
    // here, and row 1 is the second one.
    static void ClickRow(CTitlesTable* table, short row) {
        LongRect cell;
        table->GetCellRect(Point{row, 0}, &cell);
        HeadlessPresenter::Click(Global(table, cell));
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    UAddDITLItems::PaneFactory fFactory = nullptr;
    std::unique_ptr<TitlesLoop> fApplication;
    fs::path fDir;
    std::string fOld;
};

TEST_F(TitleDialogsTest, SeveralMatchesAreChosenInTheMatchDialog) {
    // Code 211 announces a list of candidates. Each category gets its own entry, so the titles
    // show which of them was read.
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos)
            return std::string("211 Found inexact matches, list follows\r\n"
                               "rock 0a0b0c01 Ann / Blue\r\njazz 0a0b0c02 Bob / Green\r\n.\r\n");
        if (request.find("cmd=cddb+read+jazz") != std::string::npos) return Read("jazz", "Bob", "Green");
        return Read("rock", "Ann", "Blue");
    });
    UseServer(server.Port());
    CTOC toc = AudioCD(2);

    // The second row chosen: OK stays dimmed until a row is selected.
    When<CFuzzyDLOG>([](CFuzzyDLOG* dialog) {
        CTitlesTable* table = dialog->GetTable();
        ASSERT_EQ(table->GetRowCount(), 2);
        TCFString artist, title;
        table->GetRowTexts(1, artist, title);
        EXPECT_EQ(U(artist) + "/" + U(title), "Bob/Green");
        // Asked before the click, while no row is selected.
        EXPECT_FALSE(dialog->GetOKButton()->GetEnabled());
        ClickRow(table, 1);
    });
    When<CFuzzyDLOG>([](CFuzzyDLOG* dialog) {
        // The outcome of the click is looked at in a step of its own, after the loop has had its
        // turn.
        EXPECT_EQ(dialog->GetTable()->GetFirstSelection(), 1);
        EXPECT_TRUE(dialog->GetOKButton()->GetEnabled());
        Click(dialog->GetOKButton());
    });
    CTitles chosen(toc.GetDiscID(), 0);
    chosen.SetTOC(&toc);
    // Runs the dialog and with it both queued steps, and returns once OK has closed it.
    EXPECT_EQ(UCDDB::GetTitles(&chosen), 0);
    EXPECT_EQ(U(chosen.GetDiscArtist()) + "/" + U(chosen.GetDiscTitle()), "Bob/Green");
    EXPECT_EQ(U(chosen.GetTrackTitle(2)), "Green two");
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The read names the category and the id of the second row, not those of the first row or of
    // the disc.
    EXPECT_NE(requests[1].find("cmd=cddb+read+jazz+0a0b0c02"), std::string::npos) << requests[1];

    // Cancelled: the titles stay as they were and nothing more is read.
    When<CFuzzyDLOG>([](CFuzzyDLOG* dialog) { dialog->DoCommand(LoopApplication::kCancelCommand); });
    CTitles cancelled(toc.GetDiscID() + 1, 0);
    cancelled.SetTOC(&toc);
    EXPECT_EQ(UCDDB::GetTitles(&cancelled), 0);
    EXPECT_EQ(U(cancelled.GetDiscTitle()), "Audio CD");
    // The two requests from before and one more query: after the cancel no read command was sent.
    EXPECT_EQ(server.Requests().size(), 3u);
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(TitleDialogsTest, ASingleCandidateIsTakenWithoutADialog) {
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos)
            return std::string("211 Found inexact matches, list follows\r\nrock 0a0b0c01 Ann / Blue\r\n.\r\n");
        return Read("rock", "Ann", "Blue");
    });
    UseServer(server.Port());
    CTOC toc = AudioCD(2);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    EXPECT_EQ(UCDDB::GetTitles(&titles), 0);
    // No step was queued to answer a dialog. Had one come up, the loop's Idle would have cancelled
    // it, and the title would have stayed "Audio CD".
    EXPECT_EQ(U(titles.GetDiscTitle()), "Blue");
    EXPECT_TRUE(fApplication->steps.empty());
}

TEST_F(TitleDialogsTest, ASubmissionGoesInTestModeUnderTheChosenGenre) {
    // Knows only the category list and the submission; any other command gets an error, so an
    // unexpected one doesn't pass for a success.
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+lscat") != std::string::npos)
            return std::string("210 OK, category list follows\r\nblues\r\nrock\r\njazz\r\n.\r\n");
        if (request.rfind("POST ", 0) == 0) return std::string("200 OK, submission has been sent.\r\n");
        return std::string("500 Unrecognized command.\r\n");
    });
    UseServer(server.Port());
    CTOC toc = AudioCD(2);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    titles.SetDiscTitle(TCFString("Blue"));
    titles.SetDiscArtist(TCFString("Ann"));
    // Track 2 gets no title on purpose, to see what is sent for an untitled track.
    titles.SetTrackTitle(1, TCFString("Morning"));

    // A disc without a genre opens on no genre, with OK dimmed; choosing
    // jazz lists its one sub-genre.
    When<CGenreDLOG>([](CGenreDLOG* dialog) {
        EXPECT_EQ(dialog->GetGenrePopup()->GetValue(), 1);
        EXPECT_FALSE(dialog->GetOKButton()->GetEnabled());
        // Item 1 of the popup is no genre, and the server's list follows in its order: blues 2,
        // rock 3, jazz 4.
        short jazz = 4;
        dialog->GetGenrePopup()->SetValue(jazz);
        // Sent after the value is set, so the popup already stands on jazz when the dialog hears
        // of the change.
        dialog->GetGenrePopup()->BroadcastChange(CStdPopupControl::kItemChanged, &jazz);
        EXPECT_TRUE(dialog->GetOKButton()->GetEnabled());
        EXPECT_EQ(U(dialog->GetSubGenrePopup()->GetMenuItemText(1)), "jazz");
        EXPECT_EQ(dialog->GetSubGenrePopup()->GetValue(), 1);
        Click(dialog->GetOKButton());
    });
    EXPECT_EQ(UCDDB::SubmitTitles(&titles), 0);
    EXPECT_TRUE(Shown(UCDDB::kSubmittedItem));
    // The choice is kept in the titles, which is what the second submission below starts from.
    EXPECT_EQ(U(titles.GetDiscGenreID()), "jazz");
    std::vector<std::string> requests = server.Requests();
    // One request for the category list and one for the submission itself.
    ASSERT_EQ(requests.size(), 2u);
    const std::string& post = requests[1];
    // The header lines end in a carriage return and a line feed, while the lines of the entry are
    // looked for with a line feed alone.
    EXPECT_NE(post.find("Submit-Mode: test\r\n"), std::string::npos) << post;
    EXPECT_NE(post.find("Category: jazz\r\n"), std::string::npos) << post;
    EXPECT_NE(post.find("DTITLE=Ann / Blue\n"), std::string::npos) << post;
    EXPECT_NE(post.find("TTITLE0=Morning\n"), std::string::npos) << post;
    // The untitled track is sent under its default name, which has two spaces before a single
    // digit.
    EXPECT_NE(post.find("TTITLE1=Track  2\n"), std::string::npos) << post;
    for (const std::string& request : requests) {
        std::string lower(request);
        // Lower case throughout, so the word would be found in any spelling of a header or a
        // field.
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        EXPECT_EQ(lower.find("password"), std::string::npos) << request;
    }

    // The next submission opens on the genre the titles now hold; a cancel
    // sends nothing.
    When<CGenreDLOG>([](CGenreDLOG* dialog) {
        EXPECT_EQ(dialog->GetGenrePopup()->GetValue(), 4);
        EXPECT_TRUE(dialog->GetOKButton()->GetEnabled());
        dialog->DoCommand(LoopApplication::kCancelCommand);
    });
    // Takes away the first submission's message, which would otherwise be found again after the
    // cancel.
    fAlerts.shown.clear();
    EXPECT_EQ(UCDDB::SubmitTitles(&titles), 0);
    EXPECT_FALSE(Shown(UCDDB::kSubmittedItem));
    // The third request is the category list for the new dialog; no submission followed it.
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(TitleDialogsTest, StopInTheProgressDialogEndsALookUpQuietly) {
    // With no reply and a timeout of 600 seconds, the look-up would go on far longer than the
    // test; only the press of Stop ends it in time.
    FakeCDDBServer server([](const std::string&) { return std::string(); });
    std::ofstream(fDir / "Kavor" / "titles.conf") << "server = 127.0.0.1:" << server.Port() << "\ntimeout = 600\n";
    // The dialog's first passes of the loop bring it up; Stop is pressed once it is.
    for (int pass = 0; pass < 3; ++pass)
        fApplication->steps.push_back([] {});
    // The view found by its number is cast to CPane because Click needs a frame and a window to
    // work out where to press.
    When<CProgressDLOG>([](CProgressDLOG* dialog) { Click(dynamic_cast<CPane*>(dialog->FindViewByID(3))); });
    CTOC toc = AudioCD(2);
    CTitles titles(toc.GetDiscID(), 0);
    titles.SetTOC(&toc);
    EXPECT_EQ(UCDDB::GetTitles(&titles), 0);
    EXPECT_EQ(U(titles.GetDiscTitle()), "Audio CD");
    EXPECT_TRUE(fAlerts.shown.empty());
    // An empty queue shows that the step with the click was used up and that the look-up didn't
    // end before it.
    EXPECT_TRUE(fApplication->steps.empty());
}

TEST(GenreTable, DefaultSubGenresAndPositions) {
    EXPECT_STREQ(CGenreDLOG::GetDefaultSubGenreID("125"), "241");
    EXPECT_STREQ(CGenreDLOG::GetDefaultSubGenreID("222"), "271");
    // An id without a default sub-genre gives null and not an empty string, and so does an empty
    // id.
    EXPECT_EQ(CGenreDLOG::GetDefaultSubGenreID("126"), nullptr);
    EXPECT_EQ(CGenreDLOG::GetDefaultSubGenreID(""), nullptr);
    // The id 28 stands in the list twice to show that the first place wins.
    std::vector<std::string> ids{"28", "32", "28"};
    // Positions count from 1, which leaves 0 free to say that the id isn't there.
    EXPECT_EQ(CGenreDLOG::FindGenreID("28", ids), 1);
    EXPECT_EQ(CGenreDLOG::FindGenreID("32", ids), 2);
    // Only whole ids match: "3" is the beginning of "32" but isn't found. A null id is allowed and
    // counts as not found.
    EXPECT_EQ(CGenreDLOG::FindGenreID("3", ids), 0);
    EXPECT_EQ(CGenreDLOG::FindGenreID(nullptr, ids), 0);
}

} // namespace
