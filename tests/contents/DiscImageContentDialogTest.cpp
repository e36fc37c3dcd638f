// The image format dialog, headless in the application's own loop: it shows
// the file's name, length and description, lets the scrambled flag be set
// for raw sectors only, beeps and cuts back leading and trailing sectors that
// together pass the file, and cancels with the silent code.
#include "tests/support/LoopApplicationTest.h"
#include "tests/support/FailureCode.h"

#include "carbon/HeadlessPresenter.h"
#include "src/contents/image/CImageFileFormatDLOG.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CStaticTextControl.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

// Drives the dialog from inside its own modal loop: a test stores its steps in fApplication->steps
// and then calls DoImageFileDLOG, and the last step ends the dialog with Return or Escape. The
// steps reach the dialog's views through Front() and Item() and leave what they saw in locals of
// the test, to be checked after the call. The description passed in gives the dialog its starting
// values and receives the accepted ones, so the tests fill it before the call and read the outcome
// from it.
constexpr UInt16 kVK_Escape = 0x35;
constexpr UInt16 kVK_Return = 0x24;

class ImageFormatDialogTest : public LoopApplicationTest {
protected:
    void SetUp() override {
        LoopApplicationTest::SetUp();
        // The process id keeps test runs going on at the same time out of each other's folder,
        // which TearDown removes whole.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-imageformat-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        // 40 sectors of 2048 bytes that hold no volume.
        std::ofstream(Path("noise.img"), std::ios::binary) << std::string(40 * 2048, '\x5A');
    }
    void TearDown() override {
        std::filesystem::remove_all(fFolder);
        LoopApplicationTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }

    // Null when no window is in front, or when the front window's director is something other than
    // this dialog.
    static CImageFileFormatDLOG* Front() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CImageFileFormatDLOG*>(front->GetDirector()) : nullptr;
    }
    // For use in a step while the dialog is in front, as Front() is not tested here. A view of
    // another class than Pane comes back as null.
    template <class Pane> static Pane* Item(long item) { return dynamic_cast<Pane*>(Front()->FindViewByID(item)); }

    std::filesystem::path fFolder;
};

TEST_F(ImageFormatDialogTest, SkippedSectorsThatPassTheFileAreCutBackWithABeep) {
    // The kept counts follow from the whole sectors in 81920 bytes: leading is limited first and
    // trailing gets what is left. At 2056 bytes there are 39 sectors, so 0 and 39 just fit without
    // a beep; at 2048 bytes 50 and 3 become 40 and 0.
    struct Case {
        short item; // of the sector-size pop-up; 0 cancels
        long leading, trailing;
        SInt32 code;
        SInt16 sectorSize;
        SInt32 keptLeading, keptTrailing;
        bool beeped;
    } cases[] = {
        {1, 5, 10, 0, 2048, 5, 10, false},
        {1, 30, 30, 0, 2048, 30, 10, true},
        {1, 50, 3, 0, 2048, 40, 0, true},
        // 40 sectors of 2048 bytes are 34 of 2352.
        {3, 30, 30, 0, 2352, 30, 4, true},
        {2, 0, 39, 0, 2056, 0, 39, false},
        {0, 30, 30, kSilentErr, 2048, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.leading) + " " + std::to_string(c.trailing));
        CBigFile file(TFSSpec(Path("noise.img").c_str()), true);
        file.Open(fsRdPerm);
        tDiscImageDescription description;
        description.length = 40 * 2048;
        std::string title, size;
        // The step must be in place before DoImageFileDLOG is called, since that call holds the
        // test until the dialog ends.
        fApplication->steps = {[&] {
            ASSERT_NE(Front(), nullptr);
            title = Utf8(Front()->GetWindow()->GetTitle());
            size = Utf8(Item<CStaticTextControl>(CImageFileFormatDLOG::kSizeTextItem)->GetTitle());
            // On the cancel row the fields stay untouched: the 2048, 0 and 0 expected there are
            // the description's defaults, not what became of 30 and 30.
            if (c.item) {
                Item<CControl>(CImageFileFormatDLOG::kSectorSizeItem)->SetValue(c.item);
                Item<CIntegerText>(CImageFileFormatDLOG::kLeadingItem)->SetIntValue(c.leading);
                Item<CIntegerText>(CImageFileFormatDLOG::kTrailingItem)->SetIntValue(c.trailing);
            }
            HeadlessPresenter::PressKey(c.item ? kVK_Return : kVK_Escape);
        }};
        // The count runs on from case to case, so only its change across the call tells whether
        // this case beeped.
        const UInt32 beeps = HeadlessPresenter::BeepCount();
        EXPECT_EQ(CodeOf([&] { UDiscImage::DoImageFileDLOG(&file, description); }), c.code);
        EXPECT_FALSE(fApplication->ranDry);
        EXPECT_EQ(title, "noise.img");
        EXPECT_EQ(size, Utf8(BytesToSmartMBString(Int64(40 * 2048), true)));
        EXPECT_EQ(description.sectorSize, c.sectorSize);
        EXPECT_EQ(description.pregap, c.keptLeading);
        EXPECT_EQ(description.trailingSectors, c.keptTrailing);
        EXPECT_EQ(HeadlessPresenter::BeepCount() != beeps, c.beeped);
    }
}

TEST_F(ImageFormatDialogTest, OnlyRawSectorsCanBeScrambled) {
    CBigFile file(TFSSpec(Path("noise.img").c_str()), true);
    file.Open(fsRdPerm);
    tDiscImageDescription description;
    description.length = 40 * 2048;
    description.sectorSize = 2352;
    description.scrambled = true;
    std::vector<bool> active;
    std::vector<short> checked;
    auto note = [&] {
        auto* box = Item<CControl>(CImageFileFormatDLOG::kScrambledItem);
        active.push_back(box->IsActive());
        checked.push_back(box->GetValue());
    };
    // Makes a step instead of acting at once. The item is captured by value because the parameter
    // is gone when the step runs; note and the vectors live on in the test.
    auto choose = [&](short item) {
        return [&, item] {
            Item<CControl>(CImageFileFormatDLOG::kSectorSizeItem)->SetValue(item);
            note();
        };
    };
    // The box starts active and checked for 2352, goes inactive and unchecked at 2048, and has its
    // mark back when item 3 returns to 2352: 1, 0, 1.
    fApplication->steps = {note, choose(1), choose(3), [] { HeadlessPresenter::PressKey(kVK_Return); }};
    EXPECT_EQ(CodeOf([&] { UDiscImage::DoImageFileDLOG(&file, description); }), 0);
    EXPECT_EQ(active, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(checked, (std::vector<short>{1, 0, 1}));
    EXPECT_TRUE(description.scrambled);

    // A size that is not raw clears the flag.
    fApplication->steps = {choose(2), [] { HeadlessPresenter::PressKey(kVK_Return); }};
    // The description still says 2352 and scrambled from the first run, so this run must change
    // both. The vectors grow once more, but they have been compared already.
    EXPECT_EQ(CodeOf([&] { UDiscImage::DoImageFileDLOG(&file, description); }), 0);
    EXPECT_EQ(description.sectorSize, 2056);
    EXPECT_FALSE(description.scrambled);
}

// An image that is not recognised is described by hand after the alert.
TEST_F(ImageFormatDialogTest, AnUnrecognisedImageIsDescribedByTheUser) {
    // The alert comes up before the dialog, so its answer has to be waiting when OpenDiscImage is
    // called.
    fUser.QueueAnswer(1);
    fApplication->steps = {[] {
                               Item<CIntegerText>(CImageFileFormatDLOG::kLeadingItem)->SetIntValue(4);
                               HeadlessPresenter::PressKey(kVK_Return);
                           }};
    tDiscImageDescription description;
    std::unique_ptr<CBigFile> file(UDiscImage::OpenDiscImage(TFSSpec(Path("noise.img").c_str()), description));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(description.pregap, 4);
    EXPECT_EQ(description.sectorSize, 2048);
    ASSERT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_EQ(fAlerts.shown[0].alertID, UDiscImage::kNotRecognizedAlert);
}

} // namespace
