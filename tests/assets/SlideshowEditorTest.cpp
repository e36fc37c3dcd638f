// The slide-show editor over a real slide show of pictures, run in the
// application's own loop: the duration pop-up and the seconds it stands for,
// the buttons that follow the selection, removing, moving the selection with
// the keys, the key slide, drops that are no files, the previews made one an
// idle pass, and the tab remembered by OK.
#include "src/assets/editors/CSlideshowDialog.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/drag/Drag.h"
#include "carbon/icons/IconServicesTesting.h"
#include "carbon/processes/FrontProcess.h"
#include "resources/Resources.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/drag/CDropData.h"
#include "src/hiview/tables/TTableStorage.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/skin/Z6Picture.h"
#include "src/hiview/views/TViewRegistrar.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/ui/video/TMediaAssetTable.h"
#include "tests/media/MediaFileTable.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/ParentWindow.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the slide-show editor through its own commands, keys and drops while it runs over a show
// of four generated pictures. A test hands Run a list of steps; they are queued on the application
// before the dialog opens, and each is called with the editor found in the front window. Steps act
// through the static helpers and store what they see in the test's locals. The checks after Run
// read those and fShow, which outlives the dialog and holds the edited slides.
constexpr char kDeleteChar = 8, kUpChar = 30, kDownChar = 31;
constexpr UInt16 kShift = 0x200;

std::string Text(const TCFString& s) {
    // Four bytes a character and one for the terminator hold any UTF-8 text, and an empty string
    // still gets a buffer of one byte.
    std::vector<char> out(size_t(s.Length()) * 4 + 1);
    s.UTF8(long(out.size()), out.data());
    return out.data();
}

class SlideshowEditorTest : public ModelTest {
protected:
    static void SetUpTestSuite() {
        sFiles = new MediaFileTable;
        const std::string ffmpeg = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=64x48:d=1 -frames:v 1 ";
        sFiles->Make("mkdir -p show && " + ffmpeg + "show/a.png && " + ffmpeg + "show/b.png && " + ffmpeg +
                     "show/c.png && " + ffmpeg + "show/d.png");
        // These lie outside the show folder, so the show starts with just its four pictures and
        // e.png can be recognised as new when it is dropped.
        sFiles->Make("mkdir -p more/folder && " + ffmpeg + "more/e.png && echo text > more/notes.txt");
    }
    static void TearDownTestSuite() {
        delete sFiles;
        sFiles = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(sFiles->Errors().empty()) << sFiles->Errors();
        ModelTest::SetUp();
        IconServicesTestingSetDataFolders({});
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1,
                                         &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetApplicationInFront(true);
        // The program registers the pictures' class at start-up.
        TViewPlus::RegisterTViewPlusClass(TViewRegistrar<Z6Picture>::ClassID(), TViewRegistrar<Z6Picture>::Construct);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        testwindows::ShownParentWindow(fApplication.get(), 600);
        CFileInfo folder{TFSSpec(sFiles->Path("show").c_str())};
        fShow.InitializeWithFileInfo(folder);
        ASSERT_EQ(fShow.GetNumberOfItems(), 4);
        // The tab is a static that OK writes back, so without this a test that ended on the slides
        // tab would change where the next one starts.
        CSlideshowDialog::sDialogTab = 1;
    }
    void TearDown() override {
        // The application goes first, while the resource file, the policy and the model set up
        // before it are still there.
        fApplication.reset();
        IconServicesTestingUseXDGDataFolders();
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // Runs the editor; each step gets the editor in front.
    long Run(std::vector<std::function<void(CSlideshowDialog&)>> steps) {
        // Each step is copied into its queued function. The front window is looked up only when
        // the step runs, because the editor does not exist yet while the steps are being queued.
        // If another window is in front, the cast gives null and the step fails without running
        // its body.
        for (auto& step : steps)
            fApplication->steps.push_back([step] {
                CWindow* front = CWindow::FromMacWindow(FrontWindow());
                auto* editor = front ? dynamic_cast<CSlideshowDialog*>(front->GetDirector()) : nullptr;
                ASSERT_NE(editor, nullptr);
                step(*editor);
            });
        return CSlideshowDialog::DoSlideshowDialog(fShow);
    }

    static CHIView View(CSlideshowDialog& editor, OSType id) {
        return editor.GetNibDialog()->FindHIViewByID(id, 0, true);
    }
    static void Command(CSlideshowDialog& editor, OSType id) {
        HICommand command{};
        command.commandID = id;
        editor.ProcessHICommand(command, nullptr, nullptr);
    }
    static void Key(CSlideshowDialog& editor, char c, UInt16 modifiers = 0) {
        EventRecord event{};
        event.modifiers = modifiers;
        editor.DoKeyDown(c, 0, &event);
    }
    // Replaces the selection; an empty list leaves nothing selected. TableSelectionChanged is
    // called by hand at the end so that the editor brings its buttons in line with the new rows.
    static void Select(CSlideshowDialog& editor, std::vector<long> rows) {
        TMediaAssetTable* table = editor.GetTable();
        table->DeselectAll(false);
        for (long row : rows) table->SelectCell(STableIndex(SInt32(row)), true, false);
        editor.TableSelectionChanged();
    }
    // Sets the tab's value and then sends its command, the two halves of what a user's click does;
    // the duration pop-up is worked the same way.
    static void ShowSlides(CSlideshowDialog& editor) {
        View(editor, CSlideshowDialog::kTabsID).SetValue(CSlideshowDialog::kSlidesTab);
        Command(editor, CSlideshowDialog::kTabsID);
    }
    static void OK(CSlideshowDialog& editor) { View(editor, 'ok  ').SimulateClick(0); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // Slides are numbered from 1, and the names come in show order, so comparing the list
        // checks both which slides remain and where they are.
        for (long n = 1; n <= fShow.GetNumberOfItems(); ++n)
            names.push_back(Text(fShow.GetNthSlide(n)->GetFileInfo()->GetFSSpec().GetName()));
        return names;
    }

    static MediaFileTable* sFiles;
    short fResources = -1;
    ScriptedPolicy fUser;
    std::unique_ptr<LoopApplication> fApplication;
    KavorMediaAssetSlideshow fShow;
};

MediaFileTable* SlideshowEditorTest::sFiles = nullptr;

TEST(SlideshowDurations, ItemsAndSecondsBothWays) {
    // Items 3 and 5 both stand for five seconds, so the way back cannot be a plain inverse: five
    // seconds shows as item 3. Item 6 stands for -1.
    const struct {
        long item, seconds;
    } items[] = {{1, 1}, {2, 3}, {3, 5}, {4, 10}, {5, 5}, {6, -1}};
    for (const auto& c : items) EXPECT_EQ(CSlideshowDialog::SecondsOfDurationItem(c.item), c.seconds) << c.item;
    // Any negative value tried shows item 6. Other values go to a nearby item: 2 falls back to
    // item 1, 4 and 7 both show the five-second item, 8 already shows ten seconds, and 20 stays at
    // that last timed item.
    const struct {
        long seconds, item;
    } shown[] = {{-1, 6}, {-30, 6}, {0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {7, 3}, {8, 4}, {10, 4}, {20, 4}};
    for (const auto& c : shown) EXPECT_EQ(CSlideshowDialog::DurationItemOfSeconds(c.seconds), c.item) << c.seconds;
}

TEST_F(SlideshowEditorTest, TheDurationPopUpShowsAndSetsTheSecondsAndTheRunningTime) {
    fShow.SetSecondsBetweenSlides(-1);
    long shownFirst = 0;
    std::string details;
    Run({[&](CSlideshowDialog& editor) {
             shownFirst = long(View(editor, CSlideshowDialog::kDurationID).GetValue());
             View(editor, CSlideshowDialog::kDurationID).SetValue(5);
             Command(editor, CSlideshowDialog::kDurationID);
             // The text is copied inside the step, since the view belongs to the dialog and cannot
             // be asked once Run has returned.
             details = Text(View(editor, 'Ads3').GetEditText());
         },
         OK});
    EXPECT_EQ(shownFirst, 6);
    EXPECT_EQ(fShow.GetSecondsBetweenSlides(), 5);
    // Four slides of five seconds.
    EXPECT_EQ(details, "00:20");
}

TEST_F(SlideshowEditorTest, TheButtonsFollowTheSelection) {
    struct Case {
        std::vector<long> rows;
        bool remove, keySlide;
    };
    // Removing works on one or more rows, but a key slide is a single slide, so its button needs
    // exactly one row.
    const Case cases[] = {{{}, false, false}, {{2}, true, true}, {{1, 3}, true, false}};
    std::vector<std::pair<bool, bool>> seen;
    std::vector<std::function<void(CSlideshowDialog&)>> steps;
    for (const Case& c : cases)
        steps.push_back([&seen, c](CSlideshowDialog& editor) {
            Select(editor, c.rows);
            seen.emplace_back(View(editor, CSlideshowDialog::kRemoveID).IsActive(),
                              View(editor, CSlideshowDialog::kKeySlideID).IsActive());
        });
    Run(steps);
    // Shows that every step ran to its end; a step stopped by Run's own check would leave a
    // shorter list, and the loop below would pass over the missing case.
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].remove) << i;
        EXPECT_EQ(seen[i].second, cases[i].keySlide) << i;
    }
}

TEST_F(SlideshowEditorTest, RemoveTakesEverySelectedSlideAndTheDetailsFollow) {
    std::string details;
    Run({[](CSlideshowDialog& editor) { ShowSlides(editor); },
         [](CSlideshowDialog& editor) { Select(editor, {1, 2, 4}); },
         [&](CSlideshowDialog& editor) {
             Command(editor, CSlideshowDialog::kRemoveID);
             details = Text(View(editor, 'Ads2').GetEditText());
             EXPECT_EQ(editor.GetTable()->GetNumRows(), 1);
             EXPECT_FALSE(View(editor, CSlideshowDialog::kRemoveID).IsActive());
         },
         OK});
    EXPECT_EQ(Names(), std::vector<std::string>{"c.png"});
    EXPECT_EQ(details, "1 slide");
    EXPECT_EQ(CSlideshowDialog::sDialogTab, CSlideshowDialog::kSlidesTab);
}

TEST_F(SlideshowEditorTest, KeysMoveAndExtendTheSelectionAndDeleteOnlyOnTheSlidesTab) {
    std::vector<long> selections;
    auto note = [&selections](CSlideshowDialog& editor) {
        TMediaAssetTable* table = editor.GetTable();
        // Packs the selection into one number, the count times ten plus the first row: 12 is one
        // cell at row 2, and 22 is two cells from row 2.
        selections.push_back(table->GetNumSelectedCells() * 10 + long(table->GetFirstSelectedIndex()));
    };
    Run({[](CSlideshowDialog& editor) {
             // On the first tab the delete key goes on up the chain.
             Select(editor, {1});
             Key(editor, kDeleteChar);
         },
         [](CSlideshowDialog& editor) { ShowSlides(editor); },
         [&](CSlideshowDialog& editor) {
             Select(editor, {1});
             Key(editor, kDownChar);
             note(editor);
             Key(editor, kDownChar, kShift);
             note(editor);
             // With rows 2 and 3 selected, the up key without shift drops the extension and
             // selects only the row above the first, hence 11. The delete that follows therefore
             // takes a.png.
             Key(editor, kUpChar);
             note(editor);
             Key(editor, kDeleteChar);
         },
         OK});
    EXPECT_EQ(selections, (std::vector<long>{12, 22, 11}));
    // Exactly one slide is gone, which also proves that the first delete, sent before the slides
    // tab was shown, removed nothing.
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.png", "c.png", "d.png"}));
}

TEST_F(SlideshowEditorTest, TheKeySlideIsChosenFromTheTableAndItsPictureSelectsItsRow) {
    long selected = 0;
    Run({[](CSlideshowDialog& editor) { ShowSlides(editor); },
         [](CSlideshowDialog& editor) {
             Select(editor, {3});
             Command(editor, CSlideshowDialog::kKeySlideID);
             // The selection is emptied first, so that row 3 can only be selected again by the
             // thumbnail's command. The next step expects 13, one cell at row 3.
             Select(editor, {});
             Command(editor, CSlideshowDialog::kThumbnailID);
         },
         [&](CSlideshowDialog& editor) {
             selected = editor.GetTable()->GetNumSelectedCells() * 10 + long(editor.GetTable()->GetFirstSelectedIndex());
         },
         OK});
    EXPECT_EQ(fShow.KeySlide(), 3);
    EXPECT_EQ(selected, 13);
    CGImageRef preview = fShow.GetPreview();
    EXPECT_NE(preview, nullptr);
    // GetPreview gives the caller a reference of its own, which has to be released when it is not
    // null.
    if (preview) CGImageRelease(preview);
}

TEST_F(SlideshowEditorTest, TheShowsPictureFollowsTheSlideMovedToTheKeySlidesPlace) {
    bool followed = false;
    Run({[](CSlideshowDialog& editor) {
             // Moves d.png from row 4 to row 1, then gives the editor one idle pass before the
             // next step compares the pictures.
             editor.GetTable()->GetTableStorage()->MoveItemToIndex(4, 1);
             long sleep = 0;
             editor.Dawdle(&sleep);
         },
         [&](CSlideshowDialog&) {
             CGImageRef shown = fShow.GetPreview();
             CGImageRef first = fShow.GetNthSlide(1)->GetPreview();
             // Compares the image objects themselves, not their pixels. The test for null keeps
             // two missing previews from counting as a match.
             followed = shown && shown == first;
             if (shown) CGImageRelease(shown);
             if (first) CGImageRelease(first);
         },
         OK});
    EXPECT_EQ(Names().front(), "d.png");
    EXPECT_TRUE(followed);
}

TEST_F(SlideshowEditorTest, ADropOfSomethingElseThanFilesAddsNothing) {
    Run({[](CSlideshowDialog& editor) {
             CDropData text(4);
             text.flavor = 'TEXT';
             editor.DoAcceptDropData(&text);
         },
         OK});
    EXPECT_EQ(fShow.GetNumberOfItems(), 4);
}

TEST_F(SlideshowEditorTest, DroppedPicturesGoWhereTheyFallAndADragWithAnythingElseIsRefused) {
    struct Case {
        std::vector<std::string> files;
        bool accepted;
    };
    // One unsuitable item refuses the whole drag, whether it comes after the picture, as the
    // folder does, or before it, as the text file does.
    const Case cases[] = {
        {{"more/e.png"}, true},
        {{"more/e.png", "more/folder"}, false},
        {{"more/notes.txt", "more/e.png"}, false},
    };
    std::vector<bool> answers;
    Run({[&](CSlideshowDialog& editor) {
             for (const Case& c : cases) {
                 DragRef drag = nullptr;
                 ASSERT_EQ(NewDrag(&drag), noErr);
                 ItemReference item = 0;
                 for (const std::string& file : c.files) {
                     const std::string url = "file://" + sFiles->Path(file);
                     ASSERT_EQ(AddDragItemFlavor(drag, ++item, 'furl', url.data(), Size(url.size()), 0), noErr);
                 }
                 answers.push_back(editor.GetTable()->DragIsAcceptable(drag));
                 // Ends the table's tracking of this drag before the drag is disposed of, so that
                 // the next case starts anew.
                 editor.GetTable()->DragLeave(drag);
                 DisposeDrag(drag);
             }
             CDropData drop(CDropData::kFilesElementSize);
             drop.flavor = CDropData::kFilesFlavor;
             // The dropped picture takes row 2 and pushes the rest down: a, e, b, c, d.
             drop.position = 2;
             drop.files.emplace_back(sFiles->Path("more/e.png").c_str());
             editor.DoAcceptDropData(&drop);
         },
         OK});
    ASSERT_EQ(answers.size(), std::size(cases));
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].accepted) << i;
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.png", "e.png", "b.png", "c.png", "d.png"}));
}

TEST_F(SlideshowEditorTest, NewSlidesGetTheirPreviewsOneAnIdlePassThenTheEditorRests) {
    std::vector<long> sleeps;
    std::vector<long> missing;
    auto withoutPreview = [this] {
        long count = 0;
        for (long n = 1; n <= fShow.GetNumberOfItems(); ++n) {
            // A null preview is what counts as missing; the references obtained only for this look
            // are released at once.
            CGImageRef preview = fShow.GetNthSlide(n)->GetPreview();
            if (preview) CGImageRelease(preview);
            else ++count;
        }
        return count;
    };
    for (const char* name : {"a.png", "b.png"}) {
        CFileInfo info{TFSSpec(sFiles->Path(std::string("show/") + name).c_str())};
        auto slide = std::make_unique<KavorMediaAssetSinglePicture>();
        slide->InitializeWithFileInfo(info);
        // The list takes over the slide, so the unique_ptr has to let go of it.
        fShow.SlideList().InsertAsset(slide.release(), KavorMediaAssetList::kAppend);
    }
    Run({[&](CSlideshowDialog& editor) {
             for (int pass = 0; pass < 8; ++pass) {
                 // Counted before the idle pass, so missing[0] is the state before this step has
                 // made any preview, and each later entry shows the effect of the pass before it.
                 missing.push_back(withoutPreview());
                 long sleep = 0;
                 editor.Dawdle(&sleep);
                 sleeps.push_back(sleep);
             }
         },
         OK});
    ASSERT_GE(missing.size(), 1u);
    const long first = missing[0];
    // The starting number is not fixed, only bounded: at least 2, and at most the four slides of
    // the folder plus the two added. Eight passes are thus enough to reach the resting state.
    ASSERT_GE(first, 2);
    ASSERT_LE(first, 6);
    for (size_t pass = 0; pass < missing.size(); ++pass) {
        const long left = std::max<long>(0, first - long(pass));
        EXPECT_EQ(missing[pass], left) << pass;
        // Starting from 2, the passes find 2, 1 and 0 missing and ask for sleeps of 1, 1 and 60.
        // The pass that makes the last preview still asks for 1; only one that finds nothing to do
        // asks for 60.
        EXPECT_EQ(sleeps[pass], left > 0 ? 1 : 60) << pass;
    }
}

} // namespace
