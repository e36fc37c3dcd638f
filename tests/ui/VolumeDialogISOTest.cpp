// The ISO dialog over a real builder whose tree holds three small files: the
// settings card and the naming, the layout card and the order of the files,
// the New Folder and New Volume buttons, removing and importing sessions, the
// defaults, and the pictures of the three cards.
#include "tests/ui/VolumeDialogFixture.h"

#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/HIView.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/volumedialogs/CISOBuilderCard.h"
#include "src/ui/volumedialogs/CISODLOG.h"
#include "src/ui/volumedialogs/CISOFileList.h"
#include "src/ui/volumedialogs/CISOLayoutCard.h"
#include "src/ui/volumedialogs/CISOSettingsCard.h"
#include "tests/support/GoldenPicture.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

using volumedialogs::Steps;
using volumedialogs::VolumeDialogTest;

// Null unless the ISO dialog is in front. The steps use the result unchecked, so they have to run
// while Run holds the dialog open.
CISODLOG* Dialog() {
    return volumedialogs::FrontDialog<CISODLOG>();
}

// Hears whether an array was filled again.
class RebuildListener : public CCollaborator {
public:
    // Insertions and deletions count as filling the array again; other reasons are ignored. The
    // flag is never reset, so a test has to read it before the edit it expects to set it.
    void ProviderChanged(CCollaborator*, ChangeReason reason, void*) override {
        if (reason == CArray::kInserted || reason == CArray::kDeleted) rebuilt = true;
    }
    bool rebuilt = false;
};

// A builder whose tree refers to an earlier session, as one imported from a
// disc does.
class SessionBuilder : public CISOBuilder {
public:
    bool ReferencesExistingSession() override { return referenced; }
    TCFString GetReferencedSessionName() override { return TCFString("HOLIDAYS_2025"); }
    // Clears the reference as well as noting the call, so the dialog finds no earlier session when
    // it asks again.
    void RemoveOldSession() override {
        referenced = false;
        removed = true;
    }
    bool referenced = true;
    bool removed = false;
};

// The builder of a UDF disc, as far as the dialog asks.
class UDFTargetBuilder : public CISOBuilder {
public:
    short GetTargetFileSystem() override { return CISOBuilderCard::kUDFTargetFileSystem; }
};

// Preferences that keep what they are given.
class RecordingPrefs : public CPreferences {
public:
    // The settings outside these tests get fixed neutral answers; what is recorded is the storing
    // of the ISO defaults and the save to disk.
    short GetMarkerSetting() override { return 0; }
    void SetMarkerSetting(short) override {}
    void SetFadeSetting(short) override {}
    Boolean GetWriteCDText() override { return false; }
    Boolean GetPreferDAO() override { return false; }
    Boolean GetUseHighQualityAudio() override { return false; }
    short GetCDWriteSpeed() override { return 0; }
    short GetDVDWriteSpeed() override { return 0; }
    void SetFillIndicatorCDSectors(long) override {}
    void SetFillIndicatorDVDSectors(long) override {}
    Boolean GetCloseDisc() override { return false; }
    Boolean GetEnableBurnProof() override { return false; }
    long GetRamCacheSize() override { return 0; }
    // Copies the whole configuration, so the test can compare it after the dialog is gone.
    void SetISODefaults(tISOBuilderConfiguration& configuration) override {
        stored = true;
        defaults = configuration;
    }
    void SaveToDisk(bool) override { saved = true; }

    bool stored = false;
    bool saved = false;
    tISOBuilderConfiguration defaults{};
};

class ISODialogTest : public VolumeDialogTest {
protected:
    void SetUp() override {
        VolumeDialogTest::SetUp();
        MakeTree(fBuilder);
    }

    // "Disc" holds three files, named under ISO 9660 rules.
    static void MakeTree(CISOBuilder& builder) {
        UInt32 root = 0;
        ASSERT_EQ(builder.AddDirectory(0, TCFString("Disc"), nullptr, &root), noErr);
        for (const char* name : {"a long file name.txt", "readme.txt", "zeta.dat"})
            ASSERT_EQ(builder.AddMemoryFile(root, TCFString(name), NewHandle(3000), 1, nullptr), noErr);
        // The naming is set and the names are updated after the last file is in, so the ISO names
        // of all three follow the same rules.
        builder.SetNaming(CISOBuilder::kNamingISO);
        builder.UpdateNames(0, 1);
    }

    // Queues the steps first and then opens the dialog, whose modal loop runs them one by one. The
    // result is the dialog's own, so a list of steps ends with kOKCommand to get true. Without a
    // builder the fixture's is edited, and its state can be checked afterwards.
    bool Run(Steps steps, CISOBuilder* builder = nullptr) {
        for (auto& step : steps)
            fApplication->steps.push_back(std::move(step));
        // The dialog is destroyed when Run returns, so values shown on its cards have to be read
        // by a step.
        auto dialog = std::make_unique<CISODLOG>();
        dialog->IISODLOG(fApplication.get(), builder ? builder : &fBuilder);
        return dialog->DoISODLOG(nullptr);
    }
    // Cards are numbered from 1: the tree, the layout, the settings. The dialog is looked up when
    // the step runs, as there is none yet when the list of steps is written.
    static std::function<void()> Tab(short n) {
        return [n] { Dialog()->GetTabs()->SetValue(n); };
    }
    static std::function<void()> Command(long command) {
        return [command] { Dialog()->DoCommand(command); };
    }
    // The command's failure code, 0 when it went through.
    static std::function<void()> CommandFailing(long command, long& code) {
        // Catches the exception inside the step, so it does not unwind through the modal loop.
        // code is held by reference and has to outlive Run; without a failure it keeps the
        // caller's value.
        return [command, &code] {
            try {
                Dialog()->DoCommand(command);
            } catch (const LException& e) {
                code = e.GetErrorCode();
            }
        };
    }
    std::string ISOName(const char* name) {
        Str255 iso = {0};
        EXPECT_EQ(fBuilder.GetISOName(Root(), TCFString(name), iso), noErr);
        // A Str255 carries its length in byte 0 and its characters from byte 1, with no
        // terminating zero to rely on.
        return std::string(reinterpret_cast<const char*>(iso + 1), iso[0]);
    }
    UInt32 Root() { return fBuilder.GetRoot()->GetID(); }
    // The full paths of the layout's files, in order.
    static std::vector<std::string> Order(CISOLayout& layout) {
        std::vector<std::string> paths;
        // Layout items count from 1. Each gives a directory and an entry number, and the layout's
        // builder turns that pair into a path.
        for (long i = 1; i <= layout.GetNumItems(); ++i) {
            UInt32 dir = 0;
            long entry = 0;
            layout.GetNode(i, &dir, &entry);
            TCFString path;
            layout.GetBuilder()->GetFullPath(dir, entry, path);
            paths.push_back(Utf8(path));
        }
        return paths;
    }

    CISOBuilder fBuilder;
};

TEST_F(ISODialogTest, MacNamesClearAndDisableVersionNumbersAndOKKeepsWhatTheCardShows) {
    // Starts with version numbers on, so the first look can tell clearing the box from a box that
    // was never ticked.
    fBuilder.SetAppendVersionNumbers(1);
    struct Seen {
        short value;
        bool active;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        CCheckBox* box = Dialog()->GetSettingsCard()->GetVersionNumbersBox();
        seen.push_back({box->GetValue(), box->IsActive()});
    };
    ASSERT_TRUE(
        Run({Tab(3), look, Command(31022), look, Command(31020), look, Command(31022), Command(kOKCommand)}));
    // Mac names untick the box and disable it; the next naming enables it again but does not bring
    // the tick back, hence {0, true} and not {1, true}.
    EXPECT_EQ(seen, (std::vector<Seen>{{1, true}, {0, false}, {0, true}}));
    EXPECT_EQ(fBuilder.GetNaming(), CISOBuilder::kNamingMac);
    EXPECT_EQ(fBuilder.GetAppendVersionNumbers(), 0);
}

TEST_F(ISODialogTest, ANewNamingRenamesTheTreeWhenTheCardIsLeft) {
    // Relaxed names give a folder the extension its name has.
    ASSERT_EQ(fBuilder.AddDirectory(Root(), TCFString("photos.2025"), nullptr, nullptr), noErr);
    fBuilder.UpdateNames(0, 1);
    std::string before = ISOName("photos.2025");
    std::string whileShown, afterLeaving;
    // The name is read twice: with the settings card still in front after the command, and again
    // once Tab(1) has left it. The rename has to fall between the two.
    ASSERT_TRUE(Run({Tab(3), Command(31021), [&] { whileShown = ISOName("photos.2025"); }, Tab(1),
                     [&] { afterLeaving = ISOName("photos.2025"); }, Command(kOKCommand)}));
    // The dot is dropped and the rest cut to eight characters: photos.2025 becomes PHOTOS2025,
    // then PHOTOS20.
    EXPECT_EQ(before, "PHOTOS20");
    EXPECT_EQ(whileShown, before);
    // Now the dot counts as the start of an extension, which is cut to three characters: 2025
    // becomes 202.
    EXPECT_EQ(afterLeaving, "PHOTOS.202");
}

TEST_F(ISODialogTest, TheFormatPopupAndItsCommandsSetTheDiscType) {
    struct Case {
        long command;
        unsigned char discType, language;
        // The popup's items count from 1 and the disc types from 0, so type 2 is item 3. The
        // language is compared for type 2 alone.
        short item;
    } cases[] = {{31002, 0, 0, 1}, {31003, 1, 0, 2}, {31013, 2, 2, 3}};
    for (const Case& c : cases) {
        short item = 0;
        // The popup is read while the dialog is up, the builder after OK; together they show that
        // the command reached both.
        ASSERT_TRUE(Run({Tab(3), Command(c.command),
                         [&] { item = Dialog()->GetSettingsCard()->GetDiscTypePopup()->GetValue(); },
                         Command(kOKCommand)}));
        EXPECT_EQ(fBuilder.GetDiscType(), c.discType) << c.command;
        EXPECT_EQ(item, c.item) << c.command;
        if (c.discType == 2) {
            EXPECT_EQ(fBuilder.GetLanguage(), c.language);
        }
    }
}

TEST_F(ISODialogTest, TheLayoutIsReusedUntilTheTreeChanges) {
    RebuildListener listener;
    CISOLayout* layout = nullptr;
    // Both flags start at the opposite of what is expected, so a step that never ran fails the
    // test instead of passing it.
    bool rebuiltWithoutEdit = true, rebuiltAfterEdit = false;
    ASSERT_TRUE(Run({Tab(2),
                     [&] {
                         layout = Dialog()->GetLayoutCard()->GetLayout();
                         layout->AddDependent(&listener);
                     },
                     Tab(1), Tab(2), [&] { rebuiltWithoutEdit = listener.rebuilt; },
                     [&] { fBuilder.AddMemoryFile(Root(), TCFString("new.txt"), NewHandle(10), 1, nullptr); },
                     Tab(1), Tab(2),
                     [&] {
                         rebuiltAfterEdit = listener.rebuilt;
                         // The listener is detached while the dialog still holds the layout; after
                         // Run the pointer is no longer good for a call.
                         layout->RemoveDependent(&listener);
                     },
                     Command(kOKCommand)}));
    // Checks that the step found a layout at all; the pointer is compared here and not followed.
    ASSERT_NE(layout, nullptr);
    EXPECT_FALSE(rebuiltWithoutEdit);
    EXPECT_TRUE(rebuiltAfterEdit);
}

TEST_F(ISODialogTest, AFileMovedToTheEndStaysThereAndTheMoveCountsAsAChange) {
    std::vector<std::string> before, moved, shownAgain;
    UInt32 countBefore = 0, countAfter = 0;
    bool buttonActive = false;
    ASSERT_TRUE(Run({Tab(2),
                     [&] {
                         CISOLayoutCard* card = Dialog()->GetLayoutCard();
                         before = Order(*card->GetLayout());
                         countBefore = fBuilder.GetWriteCount();
                         // Selects the first row, the file that the command then moves. The button
                         // is read right after, as it should become active with a selection.
                         card->GetList()->SelectCell(Point{0, 0}, false, true);
                         buttonActive = card->GetToEndButton()->IsActive();
                     },
                     Command(25069),
                     [&] {
                         moved = Order(*Dialog()->GetLayoutCard()->GetLayout());
                         countAfter = fBuilder.GetWriteCount();
                     },
                     Tab(1), Tab(2), [&] { shownAgain = Order(*Dialog()->GetLayoutCard()->GetLayout()); },
                     Command(kOKCommand)}));
    ASSERT_EQ(before.size(), 3u);
    EXPECT_TRUE(buttonActive);
    // The first file goes to the end and the other two move up in their old order: 0, 1, 2 becomes
    // 1, 2, 0.
    std::vector<std::string> expected{before[1], before[2], before[0]};
    EXPECT_EQ(moved, expected);
    // Leaving the card and coming back must not sort the files again and undo the move.
    EXPECT_EQ(shownAgain, expected);
    // The write count is how a change to the builder shows, so a new order with an unchanged count
    // would not count as an edit.
    EXPECT_NE(countAfter, countBefore);
}

TEST_F(ISODialogTest, TheLayoutListScrollsJustEnoughToShowTheSelectedRow) {
    // With the three files of the fixture this makes 43 rows, more than the list can show at once,
    // so it has to scroll.
    for (int n = 0; n < 40; ++n) {
        std::string name = "file" + std::to_string(100 + n) + ".txt";
        ASSERT_EQ(fBuilder.AddMemoryFile(Root(), TCFString(name.c_str()), NewHandle(10), 1, nullptr), noErr);
    }
    fBuilder.UpdateNames(0, 1);
    // Each step selects a row from where the last one left the list.
    struct Case {
        short row;
        const char* edge; // where the row lands: "bottom", "top" or "stays"
    } cases[] = {{39, "bottom"}, {0, "top"}, {20, "bottom"}, {20, "stays"}, {10, "stays"}, {3, "top"}};
    struct Seen {
        long position, expected;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(Run({Tab(2),
                     [&] {
                         CISOFileList* list = Dialog()->GetLayoutCard()->GetList();
                         short hSpan = 0, vSpan = 0;
                         list->GetFrameSpan(&hSpan, &vSpan);
                         long height = list->GetRowHeight(0);
                         for (const Case& c : cases) {
                             LongPt before;
                             list->GetPosition(&before);
                             list->SelectCell(Point{c.row, 0}, false, false);
                             list->ScrollToSelection();
                             LongPt after;
                             list->GetPosition(&after);
                             // At the bottom the row's lower edge meets the end of the visible
                             // part; at the top its upper edge is the position itself; a row
                             // already in view leaves the position as it was.
                             long expected = std::string(c.edge) == "bottom" ? (c.row + 1) * height - vSpan
                                             : std::string(c.edge) == "top"  ? c.row * height
                                                                             : before.v;
                             seen.push_back({after.v, expected});
                         }
                     },
                     Command(kOKCommand)}));
    // Shows that the step went through every case, and keeps the index into cases below within its
    // bounds.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t n = 0; n < seen.size(); ++n)
        EXPECT_EQ(seen[n].position, seen[n].expected) << "row " << cases[n].row;
}

TEST_F(ISODialogTest, CopyInTheLayoutListPutsTheLayoutsListingOnTheClipboard) {
    std::string copied, listing;
    ASSERT_TRUE(Run({Tab(2),
                     [&] {
                         CISOFileList* list = Dialog()->GetLayoutCard()->GetList();
                         list->DoCommand(kCopyCommand);
                         Handle data = nullptr;
                         // The handle belongs to the test once GetData has filled it in, so it is
                         // disposed of after its bytes are copied.
                         if (gClipboard->GetData('TEXT', &data) && data) {
                             copied.assign(*data, size_t(GetHandleSize(data)));
                             DisposeHandle(data);
                         }
                         // Starts empty; ExportLayout makes it as large as the listing, and its
                         // size is read afterwards.
                         Handle expected = NewHandle(0);
                         UISOBuilder::ExportLayout(expected, *list->GetLayout());
                         listing.assign(*expected, size_t(GetHandleSize(expected)));
                         DisposeHandle(expected);
                     },
                     Command(kOKCommand)}));
    // Without this, an empty clipboard and an empty listing would compare as equal.
    EXPECT_FALSE(listing.empty());
    EXPECT_EQ(copied, listing);
    EXPECT_NE(copied.find("ZETA.DAT"), std::string::npos) << copied;
}

TEST_F(ISODialogTest, ExactlyOneOfNewFolderAndNewVolumeShowsFollowingTheRoot) {
    struct Case {
        const char* what;
        // Held through the base class, so one table can carry builders of two classes and both run
        // through the same steps.
        std::unique_ptr<CISOBuilder> builder;
        const char* volumeTitle;
    };
    Case cases[] = {{"ISO", std::make_unique<CISOBuilder>(), "New Volume"},
                    {"UDF", std::make_unique<UDFTargetBuilder>(), "New DVD Volume"}};
    for (Case& c : cases) {
        struct Shown {
            bool folder, volume;
            bool operator==(const Shown&) const = default;
        };
        std::vector<Shown> shown;
        std::string title;
        auto look = [&] {
            CISOBuilderCard* card = Dialog()->GetTreeCard();
            shown.push_back(
                {card->GetNewFolderButton()->IsVisible(), card->GetNewVolumeButton()->IsVisible()});
            title = Utf8(card->GetNewVolumeButton()->GetTitle());
        };
        CISOBuilder& builder = *c.builder;
        // Gives the dialog its idle time by hand. The builder is changed behind the dialog's back,
        // and the buttons follow the root at the next Dawdle.
        auto idle = [] {
            long sleep = 0;
            Dialog()->Dawdle(&sleep);
        };
        // Filled in by the step that adds the volume and read by the later one that removes it, so
        // both hold it by reference.
        UInt32 root = 0;
        ASSERT_TRUE(Run({look, [&] { builder.AddDirectory(0, TCFString("Vol"), nullptr, &root); }, idle, look,
                         [&] { builder.Remove(root, 0); }, idle, look, Command(kOKCommand)},
                        &builder));
        // No root, then a root, then none again: New Volume shows while there is no root, New
        // Folder while there is one.
        EXPECT_EQ(shown, (std::vector<Shown>{{false, true}, {true, false}, {false, true}})) << c.what;
        EXPECT_EQ(title, c.volumeTitle);
    }
}

TEST_F(ISODialogTest, RemoveSessionAsksNothingButImportingOverAReferencedSessionAsks) {
    SessionBuilder fromMenu;
    MakeTree(fromMenu);
    ASSERT_TRUE(Run({Command(31031), Command(kOKCommand)}, &fromMenu));
    EXPECT_TRUE(fromMenu.removed);
    EXPECT_TRUE(fAlerts.shown.empty());

    SessionBuilder importing;
    MakeTree(importing);
    // Queued before the dialog runs, since the alert comes up in the middle of a step; answer 2
    // declines.
    fUser.QueueAnswer(2);
    long code = 0;
    ASSERT_TRUE(Run({CommandFailing(31030, code), Command(kOKCommand)}, &importing));
    // The first half raised no alert, so the one counted here comes from the import.
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0].alertID, CISODLOG::kRemoveSessionAlert);
    EXPECT_NE(fAlerts.shown[0].texts.at(0).find("HOLIDAYS_2025"), std::string::npos)
        << fAlerts.shown[0].texts[0];
    EXPECT_EQ(code, 1) << "declining stops the import silently";
    EXPECT_FALSE(importing.removed);
}

TEST_F(ISODialogTest, SavingDefaultsStoresTheCardsSettingsOnlyWhenConfirmed) {
    RecordingPrefs prefs;
    CPreferences* saved = gPrefs;
    // The dialog reaches the preferences through this global, so the recording ones stand in for
    // the length of the test and the old pointer is put back at the end.
    gPrefs = &prefs;
    struct Case {
        SInt16 answer;
        bool stored;
    } cases[] = {{2, false}, {1, true}};
    for (const Case& c : cases) {
        prefs.stored = prefs.saved = false;
        // Set to 1 again for each case, so that unticking the box on the card is a real change.
        fBuilder.SetUseAppleExtensions(1);
        fUser.QueueAnswer(c.answer);
        ASSERT_TRUE(Run({Tab(3), [] { Dialog()->GetSettingsCard()->GetAppleExtensionsBox()->SetValue(0); },
                         Command(31005), Tab(1), Command(kOKCommand)}));
        EXPECT_EQ(prefs.stored, c.stored) << c.answer;
        // Storing the defaults and saving them to disk go together: a declined question does
        // neither.
        EXPECT_EQ(prefs.saved, c.stored) << c.answer;
        if (c.stored) {
            // Zeroed first because memcmp below compares the whole structure byte by byte,
            // whatever GetConfiguration fills in.
            tISOBuilderConfiguration expected{};
            fBuilder.GetConfiguration(expected, false);
            EXPECT_EQ(std::memcmp(&expected, &prefs.defaults, sizeof expected), 0);
            // The 0 set on the card has reached the builder, so the stored defaults are those
            // shown and not the earlier 1.
            EXPECT_EQ(fBuilder.GetUseAppleExtensions(), 0);
        }
    }
    gPrefs = saved;
}

TEST_F(ISODialogTest, TheThreeCardsLookAsTheirGoldens) {
    std::filesystem::path folder = std::filesystem::temp_directory_path();
    std::vector<std::filesystem::path> pictures;
    auto dump = [&](const char* name) {
        // The name is captured by value because the parameter is gone by the time the step runs;
        // the folder and the list outlive Run and are held by reference.
        return [&, name] {
            CWindow* dialogWindow = Dialog()->GetWindow();
            WindowRef window = dialogWindow->GetMacWindow();
            // Larger than the dialog, so the whole window is drawn anew and no part of the picture
            // is left over from the last card.
            Rect all{0, 0, 1000, 1000};
            InvalWindowRect(window, &all);
            dialogWindow->Update();
            std::filesystem::path picture = folder / (std::to_string(getpid()) + "-" + name);
            // A failure here leaves this step and not the test; the picture is then missing from
            // the list, and the count after Run catches it.
            ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
            pictures.push_back(picture);
        };
    };
    // The first picture is taken before a tab is chosen, as the dialog opens with the tree card in
    // front.
    ASSERT_TRUE(Run({dump("iso-dialog-tree.png"), Tab(2), dump("iso-dialog-layout.png"), Tab(3),
                     dump("iso-dialog-settings.png"), Command(kOKCommand)}));
    ASSERT_EQ(pictures.size(), 3u);
    const char* names[] = {"iso-dialog-tree.png", "iso-dialog-layout.png", "iso-dialog-settings.png"};
    for (size_t n = 0; n < pictures.size(); ++n)
        golden::ExpectMatches(pictures[n], kavortest::SourceDir() + "/tests/ui/golden", names[n]);
}

} // namespace
