// Dialogs built from 'DLOG' and 'DITL' resources: their windows, items and
// placement, and how their directors end and close.
#include "src/framework/dialogs/CDLOGDirector.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Every 'DLOG', 'DITL' and 'dlgx' built here shares this id, so a test that builds several dialogs
// has to remove one set before adding the next.
constexpr short kDialogID = 700;
// Values of an item's type byte. The high bit is a flag on top of the kind, so a disabled static
// text is 8 | 0x80 = 0x88.
constexpr UInt8 kStaticText = 8;
constexpr UInt8 kButton = 4;
constexpr UInt8 kDisabled = 0x80;

// One entry of an item list before it is packed. The text's length is stored in a single byte, so
// it must stay within 255 characters.
struct Item {
    Rect bounds;
    UInt8 kind;
    std::string text;
};

// Packs the items as a 'DITL': a big-endian count less one, then the entries. Two items give a
// count word of 1. An empty vector would wrap it to 0xFFFF.
std::vector<UInt8> DITLBytes(const std::vector<Item>& items) {
    std::vector<UInt8> bytes(2);
    WriteBE16(bytes.data(), UInt16(items.size() - 1));
    for (const Item& item : items) {
        // The first four bytes of an entry stay zero; the rectangle starts at offset 4, with the
        // kind at 12 and the text's length at 13.
        std::vector<UInt8> header(14, 0);
        WriteBE16(&header[4], UInt16(item.bounds.top));
        WriteBE16(&header[6], UInt16(item.bounds.left));
        WriteBE16(&header[8], UInt16(item.bounds.bottom));
        WriteBE16(&header[10], UInt16(item.bounds.right));
        header[12] = item.kind;
        header[13] = UInt8(item.text.size());
        bytes.insert(bytes.end(), header.begin(), header.end());
        bytes.insert(bytes.end(), item.text.begin(), item.text.end());
        // Entries start on even offsets. The header is 14 bytes, so just an odd text needs the
        // pad: "Name" makes an entry of 18 bytes without one. The length byte doesn't count the
        // pad.
        if (item.text.size() & 1) bytes.push_back(0);
    }
    return bytes;
}

// Bounds, definition, close box, item list and title; the positioning word
// only when given.
std::vector<UInt8> DLOGBytes(Rect bounds, short definition, const std::string& title,
                             std::optional<UInt16> positioning) {
    // The fixed part is 20 bytes, and what isn't written below stays zero, including the visible
    // flag at offset 10.
    std::vector<UInt8> bytes(20, 0);
    WriteBE16(&bytes[0], UInt16(bounds.top));
    WriteBE16(&bytes[2], UInt16(bounds.left));
    WriteBE16(&bytes[4], UInt16(bounds.bottom));
    WriteBE16(&bytes[6], UInt16(bounds.right));
    WriteBE16(&bytes[8], UInt16(definition));
    bytes[12] = 1;
    // Names the 'DITL' that holds the items; AddDialog stores it under this same id.
    WriteBE16(&bytes[18], UInt16(kDialogID));
    bytes.push_back(UInt8(title.size()));
    bytes.insert(bytes.end(), title.begin(), title.end());
    // The positioning word sits at an even offset. "Settings" ends at 20 + 1 + 8 = 29, so a pad
    // moves the word to 30; "Setup" ends at 26 and needs none.
    if (bytes.size() & 1) bytes.push_back(0);
    if (positioning) {
        bytes.resize(bytes.size() + 2);
        WriteBE16(&bytes[bytes.size() - 2], *positioning);
    }
    return bytes;
}

// Gives each test a desktop, a root owner for its directors and a temporary resource file to put
// dialogs in. A director left open at the end of a test goes with fRoot in TearDown.
class DLOGDirector : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The scroll bars' templates are the bundle's; the dialogs', a file's
        // above it.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fBundle), noErr);
        fResources = std::make_unique<TempResourceFile>();
        // CWindow and the directors reach the desktop through gDesktop, so it is set before a test
        // makes its first window.
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
    }
    void TearDown() override {
        // The directors go first, while the desktop their windows belong to still exists. The
        // resource files are closed last and in the reverse order of their opening.
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        fResources.reset();
        CloseResFile(fBundle);
        ModelTest::TearDown();
    }

    // Adds a matching 'DLOG' and 'DITL', always 120 high and 300 wide. Without a positioning value
    // the 'DLOG' ends right after its title and pad.
    void AddDialog(short definition, std::optional<UInt16> positioning, const std::vector<Item>& items,
                   const std::string& title = "Settings") {
        fResources->AddBytes('DLOG', kDialogID, DLOGBytes(Rect{0, 0, 120, 300}, definition, title, positioning));
        fResources->AddBytes('DITL', kDialogID, DITLBytes(items));
    }

    // Removed resources become the caller's handles to dispose of.
    static void RemoveDialog() {
        // Tests that loop over cases call this at the end of a turn, so that the next AddDialog
        // finds kDialogID free again.
        for (ResType type : {ResType('DLOG'), ResType('DITL')}) {
            Handle h = GetResource(type, kDialogID);
            RemoveResource(h);
            DisposeHandle(h);
        }
    }

    // A director made from the dialog; null when it failed, with the code.
    CDLOGDirector* Make(OSStatus* code = nullptr, bool sheet = false) {
        // Construction and initialization are separate steps, so a director whose initialization
        // throws exists already and has to be deleted here. On success it stays under fRoot and
        // the caller doesn't delete it; tests close it or leave it to TearDown.
        auto* director = new CDLOGDirector;
        try {
            director->IDLOGDirector(kDialogID, fRoot.get(), sheet);
        } catch (const LException& e) {
            delete director;
            if (code) *code = OSStatus(e.GetErrorCode());
            return nullptr;
        }
        if (code) *code = noErr;
        return director;
    }

    static Rect Bounds(CWindow* window) {
        Rect r;
        window->GetBounds(&r);
        return r;
    }

    // A shown document window, off the screen's centre, in front.
    CWindow* FrontWindowAt(Rect bounds) {
        // The window needs a director of its own under fRoot, so that TearDown takes it away with
        // the others. It has to be made before the dialog whose placement refers to it.
        auto* front = new CWindow;
        auto* owner = new CDirector(fRoot.get());
        front->INewWindow(&bounds, true, 4, false, true, gDesktop, owner);
        owner->SetWindow(front);
        return front;
    }

    std::unique_ptr<TempResourceFile> fResources;
    // Kept to close the file in TearDown; -1 until SetUp has opened it.
    short fBundle = -1;
    std::unique_ptr<CDesktop> fDesktop;
    // Root of the directors a test makes. CountDirectors on it shows whether a closed or failed
    // dialog left one behind.
    std::unique_ptr<CDirectorOwner> fRoot;
};

TEST_F(DLOGDirector, TheWindowHasTheResourcesSizeTitleAndCloseBoxAndStaysHidden) {
    AddDialog(4, std::nullopt, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
    CDLOGDirector* director = Make();
    ASSERT_NE(director, nullptr);
    CWindow* window = director->GetWindow();
    ASSERT_NE(window, nullptr);
    Rect bounds = Bounds(window);
    EXPECT_EQ(bounds.bottom - bounds.top, 120);
    EXPECT_EQ(bounds.right - bounds.left, 300);
    EXPECT_EQ(window->GetTitle(), TCFString("Settings"));
    EXPECT_TRUE(window->TestWindowAttributes(kWindowCloseBoxAttribute, true));
    EXPECT_FALSE(window->IsVisible());
}

TEST_F(DLOGDirector, OnlyDocumentWindowDefinitionsScrollTheirItems) {
    struct Case {
        short definition;
        bool scrolls;
    };
    // Definitions 0 and 8 put the items in a scroll pane, 4 and 1 don't. Both kinds have a
    // panorama holding the items, so code looking for it needn't know which kind it has.
    for (Case c : {Case{0, true}, Case{8, true}, Case{4, false}, Case{1, false}}) {
        AddDialog(c.definition, std::nullopt, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
        OSStatus code = noErr;
        CDLOGDirector* director = Make(&code);
        ASSERT_NE(director, nullptr) << c.definition << ": " << code;
        auto* dialog = dynamic_cast<CDLOGDialog*>(director->GetWindow());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ScrollsToFocus(), c.scrolls) << c.definition;
        EXPECT_EQ(dynamic_cast<CScrollPane*>(dialog->FindViewByID('scpn')) != nullptr, c.scrolls) << c.definition;
        ASSERT_NE(dialog->GetItemPanorama(), nullptr);
        EXPECT_EQ(dialog->GetItemPanorama()->GetID(), 'pano');
        // Closing comes before the resources are removed, and both before the next turn, which
        // builds another dialog under the same id.
        director->Close(false);
        RemoveDialog();
    }
}

// Ids are positions in the list counted from 1, whatever the item's kind: the button takes 2, so
// the second text is found as 3.
TEST_F(DLOGDirector, StaticTextsBecomeControlsOnlyWhileAskedAndIdsFollowTheListsOrder) {
    AddDialog(4, std::nullopt,
              {{Rect{10, 10, 30, 200}, kStaticText | kDisabled, "Name"},
               {Rect{40, 10, 60, 100}, kButton, "OK#100"},
               {Rect{70, 10, 90, 200}, kStaticText, "Version ^0"}});
    {
        // The object turns the flag on for its scope and puts the former value back when it ends,
        // so scopes can nest.
        StStaticTextAsControls asControls;
        {
            // Turns the flag off inside the outer scope. The dialog made here has no text control
            // under id 1, and the flag is on again once this block ends.
            StStaticTextAsControls plain(false);
            CDLOGDirector* without = Make();
            ASSERT_NE(without, nullptr);
            EXPECT_EQ(dynamic_cast<CStaticTextControl*>(without->FindViewByID(1)), nullptr);
            without->Close(false);
        }
        EXPECT_TRUE(CDLOGDialog::sStaticTextAsControls);
        CDLOGDirector* director = Make();
        ASSERT_NE(director, nullptr);
        auto* first = dynamic_cast<CStaticTextControl*>(director->FindViewByID(1));
        auto* third = dynamic_cast<CStaticTextControl*>(director->FindViewByID(3));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(first->GetTitle(), TCFString("Name"));
        // The placeholder "^0" arrives in the title as it stands in the resource.
        EXPECT_EQ(third->GetTitle(), TCFString("Version ^0"));
        // The first text carries kDisabled and refuses clicks; the third has the same kind without
        // that bit and takes them.
        EXPECT_FALSE(first->GetWantsClicks());
        EXPECT_TRUE(third->GetWantsClicks());
    }
    EXPECT_FALSE(CDLOGDialog::sStaticTextAsControls);
}

TEST_F(DLOGDirector, AWordOfNoKnownPlacementOrNoneCentresTheDialogOnTheScreen) {
    // Holds the placement of the first case, 0x280A, which is the word for centring on the main
    // screen. The unknown word, zero and no word at all must land on the same spot.
    std::optional<Rect> centred;
    for (std::optional<UInt16> word : {std::optional<UInt16>(0x280A), std::optional<UInt16>(0x1234),
                                       std::optional<UInt16>(0), std::optional<UInt16>()}) {
        AddDialog(4, word, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
        CDLOGDirector* director = Make();
        ASSERT_NE(director, nullptr);
        Rect bounds = Bounds(director->GetWindow());
        if (!centred) centred = bounds;
        EXPECT_EQ(bounds.top, centred->top) << (word ? *word : -1);
        EXPECT_EQ(bounds.left, centred->left) << (word ? *word : -1);
        director->Close(false);
        RemoveDialog();
    }
}

// Placement happens while the director is initialized, so the front window must be up before Make.
// With its top at 200, the dialog's top must come out between 201 and 239.
TEST_F(DLOGDirector, ACascadeOnTheParentFollowsTheFrontWindow) {
    auto* front = new CWindow;
    auto* owner = new CDirector(fRoot.get());
    Rect frontBounds{200, 150, 400, 500};
    front->INewWindow(&frontBounds, true, 4, false, true, gDesktop, owner);
    owner->SetWindow(front);
    AddDialog(4, 0xB80A, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
    CDLOGDirector* director = Make();
    ASSERT_NE(director, nullptr);
    Rect bounds = Bounds(director->GetWindow());
    Rect parent = Bounds(front);
    EXPECT_GT(bounds.top, parent.top);
    EXPECT_GT(bounds.left, parent.left);
    EXPECT_LT(bounds.top - parent.top, 40);
    EXPECT_LT(bounds.left - parent.left, 40);
}

TEST_F(DLOGDirector, ThePositioningWordAfterTheTitlePlacesTheDialog) {
    // Placed away from the middle of the screen, so that centring on the parent and centring on
    // the screen give different results.
    FrontWindowAt(Rect{300, 520, 480, 900});
    // The titles vary where the word lies: it is at offset 22 for "" and "A", 24 for "Odd", 26 for
    // "Setup" and "Even", and 30 for "Settings". A reader that mishandled the pad would pick up a
    // wrong word.
    struct Case {
        UInt16 word;
        const char* title; // its length moves the word, padded to an even offset
        WindowPositionMethod method;
    } cases[] = {
        {0x280A, "Setup", kWindowCenterOnMainScreen},
        {0xA80A, "Setup", kWindowCenterOnParentWindow},
        {0xA80A, "Settings", kWindowCenterOnParentWindow},
        {0xA80A, "", kWindowCenterOnParentWindow},
        {0xB00A, "A", kWindowAlertPositionOnParentWindow},
        {0x300A, "Settings", kWindowAlertPositionOnMainScreen},
        {0xB80A, "Odd", kWindowCascadeOnParentWindow},
        {0x380A, "Even", kWindowCascadeOnMainScreen},
        {0x700A, "Setup", kWindowAlertPositionOnParentWindowScreen},
        {0x1234, "Setup", kWindowCenterOnMainScreen},
    };
    for (const Case& c : cases) {
        AddDialog(4, c.word, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}}, c.title);
        CDLOGDirector* director = Make();
        ASSERT_NE(director, nullptr);
        // The dialog is still hidden, so FrontWindow() below returns the document window, the same
        // parent its own placement used.
        WindowRef dialog = director->GetWindow()->GetMacWindow();
        Rect placed = Bounds(director->GetWindow());
        // Placing it again the expected way leaves it where it is, and that
        // is not where the other ways would put it.
        ASSERT_EQ(RepositionWindow(dialog, FrontWindow(), c.method), noErr);
        Rect again = Bounds(director->GetWindow());
        EXPECT_EQ(std::make_pair(again.top, again.left), std::make_pair(placed.top, placed.left))
            << std::hex << c.word << " " << c.title;
        // The contrasting method is centring on the parent, except where that is the expected one;
        // there it is centring on the main screen.
        WindowPositionMethod other =
            c.method == kWindowCenterOnParentWindow ? kWindowCenterOnMainScreen : kWindowCenterOnParentWindow;
        ASSERT_EQ(RepositionWindow(dialog, FrontWindow(), other), noErr);
        Rect elsewhere = Bounds(director->GetWindow());
        EXPECT_NE(std::make_pair(elsewhere.top, elsewhere.left), std::make_pair(placed.top, placed.left))
            << std::hex << c.word << " " << c.title;
        director->Close(false);
        RemoveDialog();
    }
}

TEST_F(DLOGDirector, OnlyBitZeroOfTheDialogsExtrasAsksForTheThemeBackground) {
    struct Case {
        std::optional<UInt32> flags; // none: no 'dlgx'
        bool themed;
    } cases[] = {{std::nullopt, false}, {0, false}, {1, true}, {0xFFFFFFFE, false}, {0x80000001, true}};
    for (const Case& c : cases) {
        AddDialog(4, std::nullopt, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
        if (c.flags) {
            // The flags are a big-endian long at offset 2, so bit 0 is in byte 5. 0xFFFFFFFE sets
            // every bit but that one and must leave the background plain, while 0x80000001 must
            // give the theme's.
            std::vector<UInt8> extras(10, 0);
            WriteBE32(&extras[2], *c.flags);
            fResources->AddBytes('dlgx', kDialogID, extras);
        }
        CDLOGDirector* director = Make();
        ASSERT_NE(director, nullptr);
        EXPECT_EQ(director->GetWindow()->GetHasAppearanceBackground(), c.themed) << (c.flags ? *c.flags : 0);
        director->Close(false);
        RemoveDialog();
        // RemoveDialog leaves the 'dlgx' alone. If it stayed, the flags of this case could be
        // found by the next dialog with the same id.
        if (c.flags) {
            Handle h = GetResource('dlgx', kDialogID);
            RemoveResource(h);
            DisposeHandle(h);
        }
    }
}

TEST_F(DLOGDirector, ADocumentDialogAsASheetKeepsItsScrollBarsAndShowsOnItsParent) {
    CWindow* parent = FrontWindowAt(Rect{100, 100, 400, 600});
    // Checked first so that the missing close box further down is known to come from the sheet.
    ASSERT_TRUE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));
    AddDialog(0, 0x280A, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
    OSStatus code = noErr;
    CDLOGDirector* director = Make(&code, true);
    ASSERT_NE(director, nullptr) << code;
    auto* dialog = dynamic_cast<CDLOGDialog*>(director->GetWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsSheet());
    EXPECT_TRUE(dialog->ScrollsToFocus());
    EXPECT_NE(dialog->FindViewByID('scpn'), nullptr);

    // Until here the sheet is built but not up. BeginDialog attaches it to the front document
    // window and makes it modal, and the parent loses its close box meanwhile.
    director->BeginDialog(kOKCommand);
    WindowRef sheetParent = nullptr;
    EXPECT_EQ(GetSheetWindowParent(dialog->GetMacWindow(), &sheetParent), noErr);
    EXPECT_EQ(sheetParent, parent->GetMacWindow());
    EXPECT_TRUE(IsWindowVisible(dialog->GetMacWindow()));
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_FALSE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));

    // Cancelling hides the sheet and gives the parent its close box back. The director and its
    // dialog remain, which is why they can still be asked afterwards.
    director->DoCommand(kCancelCommand);
    EXPECT_FALSE(IsWindowVisible(dialog->GetMacWindow()));
    EXPECT_TRUE(parent->TestWindowAttributes(kWindowCloseBoxAttribute, true));
    EXPECT_EQ(director->GetEndCommand(), kCancelCommand);
}

TEST_F(DLOGDirector, BrokenResourcesFailAndLeaveNoWindowBehind) {
    OSStatus code = noErr;
    // Nothing has been added yet, so the 'DLOG' itself is missing.
    EXPECT_EQ(Make(&code), nullptr);
    EXPECT_EQ(code, resNotFound);

    std::vector<UInt8> cut = DLOGBytes(Rect{0, 0, 120, 300}, 4, "A long title", std::nullopt);
    // The title's length byte at offset 20 still says 12, but 25 bytes leave room for just four of
    // its characters.
    cut.resize(25);
    fResources->AddBytes('DLOG', kDialogID, cut);
    EXPECT_EQ(Make(&code), nullptr);
    EXPECT_EQ(code, paramErr);
    // Make has deleted the failed director; its window must have gone from the desktop with it.
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
    EXPECT_EQ(fRoot->CountDirectors(), 0);
}

TEST_F(DLOGDirector, AnItemListCutShortKeepsTheItemsBeforeTheCutAndFails) {
    std::vector<UInt8> items = DITLBytes({{Rect{10, 10, 30, 200}, kStaticText, "Name"},
                                          {Rect{40, 10, 60, 200}, kStaticText, "Second"}});
    // The whole list is 2 + 18 + 20 = 40 bytes. Cut to 37, it still holds the first item, while
    // the second claims six characters and has three.
    items.resize(items.size() - 3);
    fResources->AddBytes('DLOG', kDialogID, DLOGBytes(Rect{0, 0, 120, 300}, 4, "Cut", std::nullopt));
    fResources->AddBytes('DITL', kDialogID, items);
    StStaticTextAsControls asControls;
    // The dialog is built by hand because Make would delete it on failure, and here the items it
    // got before the failure are to be looked at. Its director is under fRoot and takes it along
    // in TearDown.
    auto* dialog = new CDLOGDialog;
    auto* director = new CDirector(fRoot.get());
    director->SetWindow(dialog);
    try {
        dialog->IDLOGDialog(kDialogID, gDesktop, director, false);
        ADD_FAILURE() << "the cut list was taken whole";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    EXPECT_NE(dialog->FindViewByID(1), nullptr);
    EXPECT_EQ(dialog->FindViewByID(2), nullptr);
}

TEST_F(DLOGDirector, OkEndsAfterValidationAndCancelHidesWithoutIt) {
    AddDialog(4, std::nullopt, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
    CDLOGDirector* director = Make();
    ASSERT_NE(director, nullptr);
    director->GetWindow()->Select();
    director->DoCommand(kOKCommand);
    EXPECT_EQ(director->GetEndCommand(), kOKCommand);
    // A later command replaces the recorded one, so a dialog that has ended with OK can still be
    // cancelled.
    director->DoCommand(kCancelCommand);
    EXPECT_EQ(director->GetEndCommand(), kCancelCommand);
    EXPECT_FALSE(director->GetWindow()->IsVisible());
}

TEST_F(DLOGDirector, AnAutoDisposingDialogClosedByCommandIsGoneOnce) {
    AddDialog(4, std::nullopt, {{Rect{10, 10, 30, 200}, kStaticText, "Name"}});
    CDLOGDirector* director = Make();
    ASSERT_NE(director, nullptr);
    director->SetAutoDisposeDialog(true);
    director->GetWindow()->Select();
    ASSERT_EQ(fRoot->CountDirectors(), 1);
    // The command deletes the director and its window, so neither pointer may be used after this
    // line; the checks ask the root and the desktop instead.
    director->DoCommand(kCloseCommand);
    EXPECT_EQ(fRoot->CountDirectors(), 0);
    EXPECT_EQ(gDesktop->GetNumWindows(), 0);
}

} // namespace
