// The disc-type controllers in the main window: which bottom buttons each
// takes over and where they go, and what the data controller keeps in step
// with its disc (the title row's summary, the Mac file system, the formats
// drawer's boxes).
#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5DataPane.h"
#include "src/app/controllers/CZ5UIControllerDVD.h"
#include "src/app/controllers/CZ5UIControllerData.h"
#include "src/app/controllers/CZ5UIControllerOther.h"
#include "src/ui/datadisc/CISOBuilderPane.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/hiview/skin/CZ6Button.h"
#include "src/hiview/skin/Z6Button.h"
#include "src/ui/progress/CCaption.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace {

// Each test runs on a document of its own, and the helpers ask gDoc for the current controller,
// pane and builder at every call instead of keeping pointers. They therefore hold only while the
// data controller and its pane are the current ones, as they are after SetUp.
class ControllerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        StartWithDocument();
    }

    static CZ5UIControllerData& Data() {
        auto* controller = dynamic_cast<CZ5UIControllerData*>(gDoc->GetCurrentController());
        EXPECT_NE(controller, nullptr);
        return *controller;
    }

    static CZ5DataPane& Pane() {
        auto* pane = dynamic_cast<CZ5DataPane*>(gDoc->GetCurrentContentPane());
        EXPECT_NE(pane, nullptr);
        return *pane;
    }

    static CHFSBuilder& Builder() {
        CHFSBuilder* builder = Data().GetHFSBuilder();
        EXPECT_NE(builder, nullptr);
        return *builder;
    }

    // A small file of the home folder added to the disc as the user adds it.
    void AddFile(const char* name) {
        std::filesystem::path path = fHome / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before ChooseData looks at it.
        std::ofstream(path) << "contents of " << name;
        TFSSpec item(path.c_str());
        ASSERT_EQ(gDoc->GetDisc()->ChooseData(&item, nullptr), noErr);
    }

    // The idle time of one pass of the event loop.
    static void Idle() {
        EventRecord idle{};
        idle.what = nullEvent;
        // Tests call this before they read the summary or the New buttons, since both are brought
        // up to date in idle time and not by the add itself.
        LPeriodical::DevoteTimeToIdlers(idle);
    }

    static bool Visible(OSType id) { return gDoc->GetKavor6Control(id).IsVisible(); }

    // The Mac-only data format on the drawer's advanced tab, which shows
    // every data option box.
    static void ShowAdvancedDataOptions() {
        gDoc->SetDiscSubtype(0);
        CFormatsDrawer* drawer = gDoc->GetFormatsDrawer();
        // The command below carries no tab number, so the tab set must hold the new value before
        // the command is sent.
        drawer->GetTabSet(1).SetValue(CFormatsDrawer::kAdvancedLevel);
        HICommand command{};
        command.commandID = 'DTab';
        drawer->DoOptionsTabCommand(command);
        gDoc->UpdateFormatsDrawer();
    }

    static OSStatus ClickBox(OSType id, bool checked) {
        // As with a real click, the box changes first and the command follows. The command names
        // the box but not its state, so the handler has to find the state in the control.
        gDoc->GetFormatsDrawerItem(id, 0, true).SetValue(checked ? 1 : 0);
        HICommand command{};
        command.commandID = id;
        return Data().ProcessHICommand(command, nullptr, nullptr);
    }
};

TEST_F(ControllerTest, EachTakeOverListLaysOutItsButtons) {
    // The placeholder's and the player buttons' frames are taken before any controller lays out
    // the bar; later positions are measured against them.
    HIRect start = FrameOf('66PH');
    std::vector<HIRect> players;
    for (OSType id : kPlayerButtons)
        players.push_back(FrameOf(id));
    struct Case {
        const char* name;
        std::vector<OSType> list;
        std::vector<std::pair<OSType, int>> columns; // shown, at this offset from the placeholder
        bool players;
    };
    // Columns are 60 apart. In the data row '6NuD' and '6NuF' share the first column, which moves
    // '6Add' to 60; without them, as in the audio row, '6Add' stands at 0.
    const Case cases[] = {
        {"data",
         {std::begin(kStealTheseButtonsData), std::end(kStealTheseButtonsData)},
         {{'6NuD', 0}, {'6NuF', 0}, {'6Add', 60}, {'6Rmv', 120}},
         false},
        {"audio",
         {std::begin(kStealTheseButtonsAudio), std::end(kStealTheseButtonsAudio)},
         {{'6Add', 0}, {'6Rmv', 60}, {'6Exp', 120}},
         true},
        {"video",
         {std::begin(kStealTheseButtonsVideo), std::end(kStealTheseButtonsVideo)},
         {{'6Add', 0}, {'6Rmv', 60}, {'6Exp', 120}},
         false},
        {"none", {}, {}, false},
    };
    // The cases share one document, so a button must end up right whatever the case before did
    // with it: '6Add' goes from 60 for data to 0 for audio, and '6NuD' has to disappear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZ5UIController controller(gDoc, c.list.empty(), c.list.data(), long(c.list.size()));
        controller.StealButtons();
        for (OSType id : kAllBottomButtons) {
            bool player = std::find(std::begin(kPlayerButtons), std::end(kPlayerButtons), id) !=
                          std::end(kPlayerButtons);
            bool listed =
                std::any_of(c.columns.begin(), c.columns.end(), [&](auto& p) { return p.first == id; });
            // The loop covers the whole bar, so a button that the case does not expect must be
            // hidden, not merely left out of the layout.
            EXPECT_EQ(Visible(id), listed || (player && c.players)) << id;
        }
        for (auto [id, offset] : c.columns) {
            HIRect frame = FrameOf(id);
            EXPECT_EQ(frame.origin.x, start.origin.x + offset) << id;
            EXPECT_EQ(frame.origin.y, start.origin.y) << id;
        }
        // The player buttons are not set in columns from the placeholder: where they are shown,
        // they keep the frames recorded at the start.
        for (size_t i = 0; c.players && i < players.size(); ++i)
            EXPECT_TRUE(CGRectEqualToRect(FrameOf(kPlayerButtons[i]), players[i])) << kPlayerButtons[i];
    }
}

TEST_F(ControllerTest, TheOtherTypesControllerLeavesTheBottomBarEmpty) {
    CZ5UIControllerOther other(gDoc);
    // Here SwapIn itself must clear the bar; StealButtons is not called separately as in the table
    // test.
    EXPECT_EQ(other.SwapIn(), gDoc->GetCurrentContentPane());
    for (OSType id : kAllBottomButtons)
        EXPECT_FALSE(Visible(id)) << id;
}

// A button's caption is a view of its own; it must come along when the
// button moves.
TEST_F(ControllerTest, TakenOverButtonsKeepTheirCaptions) {
    CZ5UIController audio(gDoc, false, kStealTheseButtonsAudio, 4);
    audio.StealButtons();
    for (OSType id : {'6Add', '6Rmv', '6Exp'}) {
        CHIView caption = CZ6Button(gDoc->GetKavor6Control(id)).GetZ6Button()->GetCaption();
        ASSERT_FALSE(caption.IsNull()) << id;
        HIRect button = FrameOf(id), text = caption.Frame();
        // Middles are compared because the widths may differ: a button at 100 that is 50 wide has
        // its middle at 125, so a caption 30 wide must start at 110.
        EXPECT_EQ(text.origin.x + text.size.width / 2, button.origin.x + button.size.width / 2) << id;
        EXPECT_TRUE(caption.IsVisible()) << id;
    }
}

// A write hides the bottom bar for its own controls; afterwards the
// controller takes its buttons back and its file list the keyboard.
TEST_F(ControllerTest, AfterAWriteTheControllerTakesItsButtonsBack) {
    Data().DisableUIForWriting();
    EXPECT_FALSE(Pane().PeekActive());
    // Hiding the bar is a step apart from disabling the controller, so EnableUIAfterWriting has to
    // undo the effects of both.
    gDoc->HideAllBottomZ5Buttons();
    for (OSType id : kAllBottomButtons)
        EXPECT_FALSE(Visible(id)) << id;

    Data().EnableUIAfterWriting();
    EXPECT_TRUE(Pane().PeekActive());
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(Pane().GetISOBuilderPane()));
    for (OSType id : {'6NuD', '6Add', '6Rmv'})
        EXPECT_TRUE(Visible(id)) << id;
    // The data controller does not list '6Exp', so showing the whole bar again would be wrong.
    EXPECT_FALSE(Visible('6Exp'));
}

TEST_F(ControllerTest, TheSummaryCountsTheItemsOfTheTree) {
    CCaption* summary = Pane().GetSummaryCaption();
    Idle();
    EXPECT_EQ(Utf8(summary->GetDescriptor()), "");
    EXPECT_TRUE(Visible('6NuD'));
    EXPECT_FALSE(Visible('6NuF'));

    AddFile("first.txt");
    Idle();
    // Finding the text at position 0 tests the beginning alone; the size after the comma is left
    // open.
    EXPECT_EQ(Utf8(summary->GetDescriptor()).rfind("1 item, ", 0), 0u) << Utf8(summary->GetDescriptor());
    EXPECT_FALSE(Visible('6NuD'));
    EXPECT_TRUE(Visible('6NuF'));

    AddFile("second.txt");
    Idle();
    EXPECT_EQ(Utf8(summary->GetDescriptor()).rfind("2 items, ", 0), 0u) << Utf8(summary->GetDescriptor());
    EXPECT_EQ(Data().GetSummary().sectors, Builder().GetNumSectors());
}

TEST_F(ControllerTest, TheSummaryIsCentredRightOfTheTitle) {
    AddFile("only.txt");
    Idle();
    CCaption* title = Pane().GetTitleCaption();
    CCaption* summary = Pane().GetSummaryCaption();
    short paneWidth, height, titleWidth, summaryWidth;
    Pane().GetLengths(&paneWidth, &height);
    title->GetLengths(&titleWidth, &height);
    summary->GetLengths(&summaryWidth, &height);
    EXPECT_EQ(Utf8(title->GetDescriptor()),
              Utf8(Pane().GetDiscSubtypeOptionName(gDoc->GetDisc()->GetDiscSubtype())));
    EXPECT_GT(summaryWidth, 2);
    // The summary is centred in what remains after the title and a gap of 32. With a pane of 500,
    // a title of 100 and a summary of 168, it starts at 100 + 200 / 2 + 32 = 232, leaving 100 free
    // on either side. An odd remaining unit falls to the right.
    EXPECT_EQ(summary->GetHPlace(), titleWidth + (paneWidth - titleWidth - 32 - summaryWidth) / 2 + 32);
}

TEST_F(ControllerTest, TheHFSStandardBoxMovesBetweenHFSAndHFSPlus) {
    struct Case {
        short type;
        bool checked;
        short expected;
    };
    // Checking the box lowers the type by 2 and unchecking raises it by 2, so 1 pairs with 3 and 2
    // with 4. The last case checks the box for a type that already fits, which must stay 1.
    const Case cases[] = {{3, true, 1}, {1, false, 3}, {4, true, 2}, {2, false, 4}, {1, true, 1}};
    ShowAdvancedDataOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.checked ? " checked" : " unchecked"));
        Builder().SetFileSystemType(c.type);
        EXPECT_EQ(ClickBox('HStd', c.checked), noErr);
        EXPECT_EQ(Data().GetFileSystemType(), c.expected);
        // The box is first set to the opposite of what is expected, so the right value can come
        // only from the update reading the disc's type.
        gDoc->GetFormatsDrawerItem('HStd', 0, true).SetValue(c.checked ? 0 : 1);
        gDoc->UpdateFormatsDrawer();
        EXPECT_EQ(gDoc->GetFormatsDrawerItem('HStd', 0, true).GetValue(), c.expected <= 2 ? 1 : 0);
    }
}

TEST_F(ControllerTest, FileSystemCommandsChangeAndMarkOnlyANewType) {
    CTrackData* content = gDoc->GetDisc()->GetDataTrackData();
    Builder().SetFileSystemType(CHFSBuilder::kHFSHybrid);
    Data().DoCommand(8204);
    EXPECT_EQ(Data().GetFileSystemType(), CHFSBuilder::kHFSHybrid);
    // The qualified call reads CTrackData's own answer, past any override. It also shows that
    // setting the type on the builder directly leaves no mark.
    EXPECT_FALSE(content->CTrackData::WasChanged());

    Data().DoCommand(8205);
    EXPECT_EQ(Data().GetFileSystemType(), CHFSBuilder::kHFSPlus);
    EXPECT_TRUE(content->CTrackData::WasChanged());
    EXPECT_EQ(gPrefs->GetDefaultFileSystemType(), CHFSBuilder::kHFSPlus);
}

TEST_F(ControllerTest, TheDataOptionBoxesFollowTheDisc) {
    auto* disc = dynamic_cast<CFilesNFoldersDisc*>(gDoc->GetDisc());
    ASSERT_NE(disc, nullptr);
    struct Case {
        OSType box;
        bool (CFilesNFoldersDisc::*get)();
        void (CFilesNFoldersDisc::*set)(bool);
    };
    const Case cases[] = {
        {'Cmpr', &CFilesNFoldersDisc::GetCompression, &CFilesNFoldersDisc::SetCompression},
        {'Encr', &CFilesNFoldersDisc::GetEncryption, &CFilesNFoldersDisc::SetEncryption},
        {'Dskt', &CFilesNFoldersDisc::GetCopyDesktopDB, &CFilesNFoldersDisc::SetCopyDesktopDB}};
    ShowAdvancedDataOptions();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.box), 4));
        EXPECT_EQ(ClickBox(c.box, true), noErr);
        EXPECT_TRUE((disc->*c.get)());
        (disc->*c.set)(false);
        gDoc->UpdateFormatsDrawer();
        EXPECT_EQ(gDoc->GetFormatsDrawerItem(c.box, 0, true).GetValue(), 0);
    }
}

// The file list's commands are tested with the list (DataPane tests); the
// command that the data controller takes for itself does nothing.
TEST_F(ControllerTest, TheTakenCommandDoesNothing) {
    EXPECT_NO_THROW(Data().DoCommand(25073));
}

TEST_F(ControllerTest, TheDVDControllerNamesTheNewItemButtonForItsDisc) {
    // The caption is fetched once, before the swap, so the new name must appear in this same view.
    CHIView caption = CZ6Button(gDoc->GetKavor6Control('6NuD')).GetZ6Button()->GetCaption();
    ASSERT_FALSE(caption.IsNull());
    CZ5UIControllerDVD dvd(gDoc);
    dvd.SwapIn();
    EXPECT_EQ(Utf8(caption.GetDescriptor()), Utf8(TCFString(8101, 9)));
    // The button is shared with the other controllers, so leaving must put back the general name,
    // item 8, in place of item 9.
    dvd.SwapOut(false);
    EXPECT_EQ(Utf8(caption.GetDescriptor()), Utf8(TCFString(8101, 8)));
}

} // namespace
