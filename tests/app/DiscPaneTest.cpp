// The disc panes of the main window: the pane each disc type gets and where
// it sits, the size line, the title bar's click, the buttons and drops that
// reach the document, the container during a write, and the drawing.
#include "src/app/discpanes/CDiscPane.h"
#include "src/app/discpanes/CGenericCDROMDiscPane.h"
#include "src/app/discpanes/CHybridDiscPane.h"
#include "src/app/discpanes/CIconSuitePane.h"
#include "src/app/discpanes/CRiduDORURPane.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/drawer/CFormatsDrawer.h"

#include "tests/disc/DiscTestSupport.h"
#include "tests/support/DocumentFixture.h"
#include "tests/framework/PaneFixture.h"
#include "tests/support/FailureCode.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/icons/IconServicesTesting.h"
#include "files/Files.h"
#include "resources/Resources.h"
#include "src/disc/kinds/CHybridDisc.h"
#include "src/disc/kinds/CISO9660Disc.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/drag/CDropData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using panes::Edges;
using panes::EdgesOf;

// Stands where the document would: notes the commands that climb to it.
class CommandNoter : public CBureaucrat {
public:
    // Commands stop here and are not passed further up, so the list holds exactly what the pane
    // sent, in order.
    void DoCommand(long command) override { commands.push_back(command); }
    std::vector<long> commands;
};

// The document as far as a disc pane sees it: the disc it shows, whether it
// writes, and what reaches it.
class StandInDocument : public CRiduDORURDoc {
public:
    CDisc* GetDisc() override { return disc; }
    bool IsWriting() override { return writing; }
    void AcceptDropData(CDropData* data) override { drops.push_back(data); }
    void DoCommand(long command) override { commands.push_back(command); }

    // Borrowed, not owned: the tests point it at discs on their own stack. Tests that change discs
    // in a loop set it back to null before each disc goes.
    CDisc* disc = nullptr;
    bool writing = false;
    // Only the addresses are kept, which is enough to tell that the very same drop data arrived.
    std::vector<CDropData*> drops;
    std::vector<long> commands;
};

// A disc pane whose title was drawn up to a given edge.
class TitledPane : public CDiscPane {
public:
    void SetTitleRight(long right) { fTitleRight = right; }
};

std::string Text(const TCFString& text) {
    char buffer[256];
    return text.UTF8(sizeof buffer - 1, buffer);
}

class DiscPaneTest : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        // A failed assertion leaves SetUp here, before there is a window. The test body is then
        // skipped, but TearDown still runs.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fWindow = Window(kWidth, kHeight);
        // The container sits below a strip of the window, as under the tabs.
        fContainer = new CRiduDORURPane;
        // The container is 300 - 40 = 260 high and starts at 40, so it reaches the window's bottom
        // edge. The null at the end means it belongs to no document; UseDocument builds it again
        // with one.
        fContainer->IRiduDORURPane(fWindow, fWindow, kWidth, kHeight - kTop, 0, kTop, sizELASTIC, sizELASTIC,
                                   nullptr);
    }
    void TearDown() override {
        // The reverse of SetUp: the base takes its part down first, and the resource file closes
        // last. The guard covers a file that was never opened, when fResources is still 0.
        PanesTest::TearDown();
        if (fResources > 0) CloseResFile(fResources);
    }

    // Builds the pane through the factory in the box the container offers. The result is null for
    // a disc type without a disc pane. Without a supervisor given, commands climb to fNoter, which
    // is no document, so such a pane reports none.
    CDiscPane* NewPane(short discType, CBureaucrat* supervisor = nullptr) {
        Rect box{};
        fContainer->GetDiscBox(&box);
        return CDiscPane::NewDiscPane(discType, fContainer, supervisor ? supervisor : &fNoter, &box);
    }

    // The container as the main window has it: belonging to the document.
    void UseDocument() {
        // Call this before NewPane: the old container is deleted here, and a pane made earlier
        // would have been built inside it.
        delete fContainer;
        fContainer = new CRiduDORURPane;
        fContainer->IRiduDORURPane(fWindow, fWindow, kWidth, kHeight - kTop, 0, kTop, sizELASTIC, sizELASTIC,
                                   &fDocument);
    }

    // A click at a point of the disc pane's frame, as the switchboard
    // dispatches it.
    void ClickInPane(CDiscPane* pane, Point inPane) {
        // The point goes from the pane to the window and then to the screen. With the pane's
        // corner at v 40, h 8 in the window, the point v 22, h 30 becomes v 62, h 38, and the
        // content area's screen position is added to that.
        LongRect frame{};
        pane->GetFrame(&frame);
        Rect r{};
        pane->FrameToWindR(&frame, &r);
        Rect content{};
        GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
        HeadlessPresenter::Click(
            Point{short(content.top + r.top + inPane.v), short(content.left + r.left + inPane.h)});
        EventRecord e;
        // Takes both halves of the click off the queue, so none is left over for the next click.
        while (GetNextEvent(mDownMask | mUpMask, &e)) {
            if (e.what == mouseDown) {
                fDesktop->DispatchClick(&e);
                // Stored only after the dispatch, so that while the click is handled
                // gLastMouseDown still holds the one before it.
                gLastMouseDown = e;
            } else {
                gLastMouseUp = e;
            }
        }
    }

    // Draws the window and compares it with the golden of that name.
    void ExpectLooksAsGolden(const std::string& name) {
        // Draws what is still pending, since the dump would otherwise show the window before its
        // panes were drawn. A failed assertion here ends this helper but not the test that called
        // it.
        fWindow->Update();
        std::filesystem::path dump = std::filesystem::temp_directory_path() / ("kavor-" + name);
        ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow->GetMacWindow(), dump.c_str()), noErr);
        golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/app/golden", name);
    }

    static constexpr short kWidth = 420;
    static constexpr short kHeight = 300;
    static constexpr short kTop = 40;
    short fResources = 0;
    CWindow* fWindow = nullptr;
    CRiduDORURPane* fContainer = nullptr;
    CommandNoter fNoter;
    StandInDocument fDocument;
};

// Far larger than the window on every side, yet within the range of a Rect's short coordinates.
// Invalidating it covers the whole window wherever the content lies.
constexpr Rect kEverything{-32000, -32000, 32000, 32000};

// For a row with a null kind the last two fields are not looked at.
struct PaneKindCase {
    short discType;
    const std::type_info* kind; // null: no pane
    short messageIndex;
    long firstButtonCommand;
};

TEST_F(DiscPaneTest, EachDiscTypeGetsItsPaneAndMessage) {
    const PaneKindCase cases[] = {
        {0, &typeid(CDiscPane), 16, 25066},
        {13, &typeid(CDiscPane), 16, 25066},
        {2, &typeid(CDiscPane), 16, 25066},
        {1, &typeid(CDiscPane), 15, 25066},
        {3, &typeid(CHybridDiscPane), 8, 25025},
        {4, &typeid(CGenericCDROMDiscPane), 17, 25066},
        {19, &typeid(CDiscPane), 22, 25066},
        {8, nullptr, 0, 0},
        {12, nullptr, 0, 0},
        {20, nullptr, 0, 0},
    };
    for (const PaneKindCase& c : cases) {
        // The pane is deleted at the end of each pass, so the next type's pane does not share the
        // container with it.
        std::unique_ptr<CDiscPane> pane(NewPane(c.discType));
        if (!c.kind) {
            EXPECT_EQ(pane, nullptr) << c.discType;
            continue;
        }
        ASSERT_NE(pane, nullptr) << c.discType;
        // typeid through the reference gives the object's exact class. A dynamic_cast would also
        // accept a subclass, and a hybrid pane would then pass as a plain CDiscPane.
        EXPECT_EQ(typeid(*pane), *c.kind) << c.discType;
        EXPECT_EQ(pane->GetMessageIndex(), c.messageIndex) << c.discType;
        EXPECT_EQ(pane->GetFirstButton()->GetClickCmd(), c.firstButtonCommand) << c.discType;
        EXPECT_EQ(pane->GetDocument(), nullptr) << "the supervisor is no document";
    }
}

TEST_F(DiscPaneTest, ThePaneFillsTheContainerButForItsMarginsAndFollowsIt) {
    std::unique_ptr<CDiscPane> pane(NewPane(13));
    LongRect frame{};
    pane->GetFrame(&frame);
    Rect inWindow{};
    pane->FrameToWindR(&frame, &inWindow);
    // Edges run top, left, bottom, right, here 40, 8, 292, 412. The margin is 8 at the left, right
    // and bottom, and there is none at the top.
    EXPECT_EQ(EdgesOf(inWindow), (Edges{kTop, 8, kHeight - 8, kWidth - 8}));
    EXPECT_EQ(pane->GetHSizing(), sizELASTIC);
    EXPECT_EQ(pane->GetVSizing(), sizELASTIC);
}

// A null text asks only for the form of a time, for rows whose exact value is not of interest.
struct SizeCase {
    const char* what;
    std::vector<std::pair<short, long>> tracks; // 1 audio, 2 data; sectors
    long expectedSize;                           // 0: not pinned
    const char* text;                            // null: a disc time
};

// The limit is 99 minutes of 60 seconds of 75 sectors, 445500 in all, and lies on the side of the
// time. 445350 + 150 sectors meets it exactly and shows 99:02, two seconds or 150 sectors more
// than the size. One sector more makes 445501, which at 2048 bytes each is 870.1 MB. Two data
// tracks or an audio track show a time at any length tried here.
TEST_F(DiscPaneTest, SizeInMegabytesOnlyForALongSingleDataTrack) {
    // A data track's post-gap counts in the disc's size: 150 sectors.
    const SizeCase cases[] = {
        {"empty disc", {}, 0, "-"},
        {"one Mode 1 track just above 99 minutes", {{2, 445351}}, 445501, "870.1 MB"},
        {"one Mode 1 track of 99 minutes", {{2, 445350}}, 445500, "99:02"},
        {"two data tracks above 99 minutes", {{2, 300000}, {2, 200000}}, 0, nullptr},
        {"one long audio track", {{1, 500000}}, 0, nullptr},
    };
    for (const SizeCase& c : cases) {
        TestDisc disc;
        for (auto [type, sectors] : c.tracks) {
            if (type == 1)
                disc.AddAudio(sectors);
            else
                disc.AddData(sectors);
        }
        if (c.expectedSize) {
            // Pins the size first, so that a change in how the post-gap counts fails here and not
            // as a puzzling text below.
            ASSERT_EQ(disc.CalcDiscSize(true, true), c.expectedSize) << c.what;
        }
        std::string shown = Text(CDiscPane::SizeText(&disc));
        // A time is told by its colon and by the absence of MB.
        if (c.text)
            EXPECT_EQ(shown, c.text) << c.what;
        else
            EXPECT_TRUE(shown.find(':') != std::string::npos && shown.find("MB") == std::string::npos)
                << c.what << ": " << shown;
    }
}

struct ClickCase {
    Point where; // v, h in the pane
    bool toggles;
};

// The clicks go straight to DoClick in the pane's own coordinates, with the title's edge set by
// hand to 120. Row 22 still belongs to the bar and 23 does not, while column 119 counts as left of
// the title and 120 does not.
TEST_F(DiscPaneTest, AClickOnTheTitleBarLeftOfTheTitleTogglesTheDrawer) {
    TitledPane pane;
    Rect box{};
    fContainer->GetDiscBox(&box);
    // Initialized directly and not through the factory, because the factory would not make a
    // TitledPane.
    pane.IDiscPane(fContainer, &fNoter, &box);
    const ClickCase cases[] = {
        {{22, 40}, true}, {{23, 40}, false}, {{0, 0}, true}, {{22, 119}, true}, {{22, 120}, false},
    };
    for (const ClickCase& c : cases) {
        fNoter.commands.clear();
        pane.SetTitleRight(120);
        pane.DoClick(c.where, 0, 0);
        EXPECT_EQ(fNoter.commands, c.toggles ? std::vector<long>{25098} : std::vector<long>{})
            << c.where.v << ", " << c.where.h;
    }
    fNoter.commands.clear();
    // With the edge at 0 no column lies left of the title, so a point well inside the bar must
    // send nothing.
    pane.SetTitleRight(0);
    pane.DoClick(Point{10, 10}, 0, 0);
    EXPECT_TRUE(fNoter.commands.empty()) << "no title drawn yet";
}

// Unlike the test above, the title's edge comes from real drawing and the clicks pass through the
// window. It is 0 until the first Update, so the order of drawing and clicking matters.
TEST_F(DiscPaneTest, OnceDrawnAClickAboveTheRuleLeftOfTheTitleTogglesTheDrawer) {
    CISO9660Disc disc;
    fDocument.disc = &disc;
    UseDocument();
    CDiscPane* pane = NewPane(2, &fDocument);
    ASSERT_EQ(pane->GetDocument(), &fDocument);
    EXPECT_EQ(pane->GetTitleRight(), 0);
    fWindow->Update();
    long titleRight = pane->GetTitleRight();
    ASSERT_GT(titleRight, CDiscPane::kTextLeft) << "the title is drawn";
    // One click on the bar's last row, one just below it, one just past the drawn title and one
    // far down in the pane. Only the first may toggle.
    const ClickCase cases[] = {
        {{22, 30}, true}, {{23, 30}, false}, {{22, short(titleRight + 1)}, false}, {{60, 30}, false},
    };
    for (const ClickCase& c : cases) {
        fDocument.commands.clear();
        ClickInPane(pane, c.where);
        EXPECT_EQ(fDocument.commands, c.toggles ? std::vector<long>{25098} : std::vector<long>{})
            << c.where.v << ", " << c.where.h;
    }
}

TEST_F(DiscPaneTest, DuringAWriteTheContainerKeepsClicksFromTheButtons) {
    CISO9660Disc disc;
    fDocument.disc = &disc;
    UseDocument();
    CDiscPane* pane = NewPane(2, &fDocument);
    fWindow->Update();
    // Point takes v first, so this is v 105, h 30: 5 below and 7 to the right of the button's
    // corner, and well under the title bar.
    Point onButton{105, 30}; // the data-tracks button at (23, 100)
    // The pass without a write comes first and shows that the point does hit the button. Without
    // it, the empty list during a write could just as well mean a miss.
    for (bool writing : {false, true}) {
        fDocument.writing = writing;
        fDocument.commands.clear();
        ClickInPane(pane, onButton);
        EXPECT_EQ(fDocument.commands, writing ? std::vector<long>{} : std::vector<long>{25066}) << writing;
    }
}

TEST_F(DiscPaneTest, DropsGoToTheDocument) {
    UseDocument();
    std::unique_ptr<CDiscPane> pane(NewPane(13, &fDocument));
    CDropData data(CDropData::kFilesElementSize);
    // The drop is handed to the pane directly, with no drag session. What counts is that the
    // document gets the same object.
    pane->DropData(&data);
    EXPECT_EQ(fDocument.drops, std::vector<CDropData*>{&data});
    EXPECT_EQ(pane->GetFlavorCount(), 4);
}

struct MountCase {
    const char* what;
    bool haveDisc;
    long sectors; // of one data track; -1 for none
    bool writing;
    bool active;
};

// The button needs three things at once: a disc, sectors on it and no write under way. The last
// two rows differ only in the write, and the first three only in the disc.
TEST_F(DiscPaneTest, TheMountButtonWorksOnlyOnADiscWithSectorsWhileNoWriteRuns) {
    const MountCase cases[] = {
        {"no disc", false, -1, false, false},
        {"empty disc", true, -1, false, false},
        {"disc with a track", true, 1000, false, true},
        {"disc with a track while writing", true, 1000, true, false},
    };
    UseDocument();
    std::unique_ptr<CDiscPane> pane(NewPane(4, &fDocument));
    // The mount button belongs to CGenericCDROMDiscPane, while the factory returns the base type.
    // The assertion stops the test before a null pointer is used.
    auto* generic = dynamic_cast<CGenericCDROMDiscPane*>(pane.get());
    ASSERT_NE(generic, nullptr);
    for (const MountCase& c : cases) {
        // The disc lives for one pass only, so the document's pointer is cleared at the end of the
        // loop before the disc is destroyed. The row without a disc builds one too but does not
        // show it.
        TestDisc disc(4);
        if (c.sectors >= 0) disc.AddData(c.sectors);
        fDocument.disc = c.haveDisc ? &disc : nullptr;
        fDocument.writing = c.writing;
        // Asked for by hand, as no event loop runs here to bring the button's state up to date.
        generic->UpdateButtons();
        EXPECT_EQ(generic->GetMountButton()->PeekActive(), c.active) << c.what;
        fDocument.disc = nullptr;
    }
}

TEST_F(DiscPaneTest, AnISODiscWithATrackLooksAsTheGoldenShows) {
    CISO9660Disc disc;
    // Size and name are fixed so that the picture comes out the same on each run.
    disc.AddTrack(new CCDROMTrack(new TestContent(120000, 2048, "Holiday photos")), 32000);
    fDocument.disc = &disc;
    UseDocument();
    // The returned pointer is not kept. The pane stays in the container and is drawn with the
    // window.
    NewPane(2, &fDocument);
    ExpectLooksAsGolden("disc-pane.png");
}

// Both parts of an empty hybrid disc: the labels, the value column after
// the wider one, and the two buttons of its own.
TEST_F(DiscPaneTest, AnEmptyHybridDiscLooksAsTheGoldenShows) {
    CHybridDisc disc;
    fDocument.disc = &disc;
    UseDocument();
    NewPane(3, &fDocument);
    ExpectLooksAsGolden("disc-pane-hybrid.png");
}

// A hybrid disc whose Mac part is described; it notes being asked for
// that description (its own data description does not ask).
class DescribedHybridDisc : public CHybridDisc {
public:
    // Clears its results and leaves asked alone, so a request for the data part cannot be mistaken
    // for one for the Mac part.
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override {
        name = text = TCFString();
        if (extra) *extra = TCFString();
    }
    void GetMacDescription(TCFString& name, TCFString& text, TCFString* extra) override {
        asked = true;
        name = TCFString("Mac Stuff");
        text = TCFString("HFS+, 3 items");
        // The extra text is optional, and a caller may pass null for it.
        if (extra) *extra = TCFString();
    }
    void AddData(long sectors) { AddTrack(new CCDROMTrack(new TestContent(sectors)), 32000); }
    void AddAudio(long sectors) { AddTrack(new CCDDATrack(new TestAudioContent(sectors)), 32000); }
    bool asked = false;
};

struct HybridCase {
    const char* what;
    int dataTracks, audioTracks;
    bool described;
};

// One pane serves all rows and only the disc behind it changes. The description is requested while
// drawing, so each row has to force a full redraw. Two audio tracks must not cause the request,
// but one data track beside an audio track must.
TEST_F(DiscPaneTest, AHybridDiscDescribesItsPartsOnlyWhenItHoldsData) {
    const HybridCase cases[] = {
        {"no tracks", 0, 0, false},
        {"audio tracks only", 0, 2, false},
        {"a data track and audio", 1, 1, true},
    };
    UseDocument();
    NewPane(3, &fDocument);
    for (const HybridCase& c : cases) {
        // A new disc for each row, so asked starts out false again.
        DescribedHybridDisc disc;
        for (int i = 0; i < c.dataTracks; ++i) disc.AddData(1000);
        for (int i = 0; i < c.audioTracks; ++i) disc.AddAudio(1000);
        fDocument.disc = &disc;
        // Changing the document's disc pointer does not tell the window anything, and without this
        // Update could find nothing to redraw.
        InvalWindowRect(fWindow->GetMacWindow(), &kEverything);
        fWindow->Update();
        EXPECT_EQ(disc.asked, c.described) << c.what;
        fDocument.disc = nullptr;
    }
}

TEST_F(DiscPaneTest, AHybridDiscWithItsMacPartLooksAsTheGoldenShows) {
    DescribedHybridDisc disc;
    // The Mac part is drawn only when there is data, so without this track the picture would lack
    // the description.
    disc.AddData(50000);
    fDocument.disc = &disc;
    UseDocument();
    NewPane(3, &fDocument);
    ExpectLooksAsGolden("disc-pane-hybrid-mac.png");
}

// A failed call is reported but does not stop the test, and the count is then 0.
UInt16 OwnersOf(IconRef icon) {
    UInt16 owners = 0;
    EXPECT_EQ(GetIconRefOwners(icon, &owners), noErr);
    return owners;
}

// Follows the reference count of one icon through the pane's changes. The test holds a reference
// of its own throughout, so each comparison is against the count taken before the pane existed.
TEST_F(DiscPaneTest, AnIconPaneKeepsOnlyTheLastIconItWasGiven) {
    // With no data folders the result does not hang on the icon themes installed on the machine.
    // The setting outlives the test, so the last line puts the usual folders back.
    IconServicesTestingSetDataFolders({});
    IconRef folder = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &folder), noErr);
    UInt16 owners = OwnersOf(folder);
    {
        // The inner block ends the pane's life before the final count is taken, so that what its
        // destructor gives back is included.
        CIconSuitePane pane;
        pane.IPane(fWindow, fWindow, 32, 32, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY);
        pane.SetIconRef(folder, true);
        EXPECT_EQ(OwnersOf(folder), owners + 1);
        // The suite takes the reference's place: the pane draws the suite.
        pane.SetIconSuiteResID(7001);
        EXPECT_EQ(OwnersOf(folder), owners);
        EXPECT_EQ(pane.GetIconRef(), nullptr);
        EXPECT_NE(pane.GetIconSuite(), nullptr);
        EXPECT_TRUE(pane.OwnsIconSuite());
        fWindow->Update();
        // Given once more, so that the icon now has to displace the suite. It is the reverse of
        // the step before.
        pane.SetIconRef(folder, true);
        EXPECT_EQ(pane.GetIconSuite(), nullptr);
        // A missing suite is raised as a failure with its error code, which CodeOf turns into a
        // value to compare.
        EXPECT_EQ(CodeOf([&] { pane.SetIconSuiteResID(7999); }), resNotFound);
    }
    EXPECT_EQ(OwnersOf(folder), owners) << "the pane gave its reference back";
    ReleaseIconRef(folder);
    IconServicesTestingUseXDGDataFolders();
}

TEST_F(DiscPaneTest, AFileWithoutAResourceForkHasNoCustomIcon) {
    std::filesystem::path file = std::filesystem::temp_directory_path() / "kavor-plain-file";
    // The stream is a temporary, so the file is written and closed by the end of this line. It has
    // to exist by then, since an FSRef can only be made for an existing file.
    std::ofstream(file) << "plain";
    FSRef ref{};
    FSSpec spec{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr), noErr);
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    // Looking into a file's resource fork can change the current resource file, and later resource
    // lookups start from that one. It has to be the same again afterwards, also when no icon is
    // found.
    short current = CurResFile();
    EXPECT_EQ(CIconSuitePane::GetIconSuiteFromFile(spec), nullptr);
    EXPECT_EQ(CurResFile(), current);
    std::filesystem::remove(file);
}

// In the main window: a disc type without a content pane of its own shows
// its disc pane, drawn in the content area under the tabs, its button's
// control where the button is.
TEST_F(DocumentTest, TheMainWindowDrawsTheDiscPaneOfAnISODisc) {
    CRiduDORURDoc& document = StartWithDocument();
    // Setting the type is what puts the disc pane in place, so GetDiscPane is asked only
    // afterwards.
    document.SetDiscType(2);
    CDiscPane* pane = document.GetDiscPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->ReallyVisible());
    EXPECT_EQ(pane->GetDocument(), &document);
    EXPECT_EQ(pane->GetMessageIndex(), 16);
    // The main window composites: its views draw when it is rendered.
    HIViewRender(HIViewGetRoot(MainWindow()));
    // The picture is not compared with anything, so its file is removed at once.
    std::filesystem::remove(DumpMainWindow("main-window-iso"));
    // The title's edge is set by drawing, so a value past kTextLeft proves that the pane really
    // drew.
    EXPECT_GT(pane->GetTitleRight(), CDiscPane::kTextLeft);
    Rect box{};
    document.GetKavorPane()->GetDiscBox(&box);
    LongRect frame{};
    pane->GetFrame(&frame);
    Rect inWindow{};
    pane->FrameToWindR(&frame, &inWindow);
    // The box comes from the container and the frame from the pane, so equal edges show that the
    // pane fills exactly the space it was offered.
    EXPECT_EQ(EdgesOf(inWindow), EdgesOf(box));
    // The button's control lies in the window where its pane does.
    CButton* button = pane->GetFirstButton();
    // From here on frame and inWindow hold the button's place and no longer the pane's.
    button->GetFrame(&frame);
    button->FrameToWindR(&frame, &inWindow);
    HIRect control{};
    HIViewGetFrame(button->GetMacControl(), &control);
    // HIViewGetFrame answers in the coordinates of the control's parent view, so the rectangle is
    // converted to the content view before it can be compared with window coordinates.
    HIViewConvertRect(&control, HIViewGetSuperview(button->GetMacControl()), CHIView::FindContentView(MainWindow()));
    EXPECT_EQ(short(control.origin.x), inWindow.left);
    EXPECT_EQ(short(control.origin.y), inWindow.top);
}

// A click on the title bar of the main window's disc pane, handed to the
// pane tree as its pane view hands clicks on, opens the formats drawer and a
// second closes it; a click just below the title bar does nothing.
TEST_F(DocumentTest, AClickOnTheDiscPanesTitleBarTogglesTheFormatsDrawer) {
    CRiduDORURDoc& document = StartWithDocument();
    document.SetDiscType(2);
    // Without a first drawing the title's edge would still be 0 and no click would count as left
    // of it.
    HIViewRender(HIViewGetRoot(MainWindow()));
    CDiscPane* pane = document.GetDiscPane();
    // The clicks below land 30 from the pane's left edge, so the title has to end further right
    // than that.
    ASSERT_GT(pane->GetTitleRight(), 30);
    LongRect frame{};
    pane->GetFrame(&frame);
    Rect inWindow{};
    pane->FrameToWindR(&frame, &inWindow);
    // The point is in window coordinates, not screen ones, because the event goes straight to the
    // pane tree. As in the switchboard's order, gLastMouseDown is set after the dispatch.
    auto clickAt = [&](short v) {
        EventRecord click{mouseDown, 0, TickCount(), Point{short(inWindow.top + v), short(inWindow.left + 30)}, 0};
        document.GetKavorPane()->DispatchClick(&click);
        gLastMouseDown = click;
    };
    // The checks are relative to this state, so the test does not depend on whether the drawer
    // starts open or closed.
    bool open = document.GetFormatsDrawer()->IsDrawerOpen();
    // Row 23 comes first and must change nothing. Row 22 then switches the state and row 10
    // switches it back.
    clickAt(23);
    EXPECT_EQ(document.GetFormatsDrawer()->IsDrawerOpen(), open);
    clickAt(22);
    EXPECT_EQ(document.GetFormatsDrawer()->IsDrawerOpen(), !open);
    clickAt(10);
    EXPECT_EQ(document.GetFormatsDrawer()->IsDrawerOpen(), open);
}

} // namespace
