// A dialog built from its 'DLOG' with a tab control whose first panel holds
// labels and fields, drawn as the golden picture shows.
#include "tests/framework/DITLFixture.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/windows/CWindow.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

using namespace ditl;

// The dialog, its item list, the control and the tab resources share this number, and the two
// panels take the next two. A change here moves them all together.
constexpr short kDialog = 900;

class TabsControlGolden : public DITLTest {
protected:
    void SetUp() override {
        DITLTest::SetUp();
        fResources->AddBytes('DLOG', kDialog, DialogTemplate(Rect{0, 0, 250, 380}, 4, kDialog, "Recorder"));
        // Items are numbered from 1 in list order. The tab control is third, which is why the test
        // looks up view 3; inserting an item before it would break that lookup.
        AddItems(kDialog, {{Rect{216, 290, 236, 360}, kButton, "OK#100"},
                           {Rect{216, 200, 236, 270}, kButton, "Cancel#101"},
                           {Rect{10, 10, 204, 370}, kControl, ResourceID(kDialog)}});
        fResources->AddBytes('CNTL', kDialog,
                             ControlTemplate(Rect{10, 10, 204, 370}, kControlTabLargeNorthProc, kDialog));
        // Two names go with the two panel lists in the next line, in the same order.
        fResources->AddBytes('tab#', kDialog, TabNames({"General", "Writing"}));
        fResources->AddBytes('tabP', kDialog, PanelList({kDialog + 1, kDialog + 2}));
        // The order matters here too: the test fetches the copies field as item 4 and the password
        // field as item 6.
        AddItems(kDialog + 1, {{Rect{54, 30, 70, 120}, kStatic, "Disc name:"},
                               {Rect{52, 130, 70, 340}, kEdit, "Holiday"},
                               {Rect{86, 30, 102, 120}, kStatic, "Copies:"},
                               {Rect{84, 130, 102, 180}, kEdit, "@#1#99"},
                               {Rect{118, 30, 134, 120}, kStatic, "Password:"},
                               {Rect{116, 130, 134, 340}, kEdit, "@CPasswordField"}});
        AddItems(kDialog + 2, {{Rect{54, 30, 72, 300}, kCheckBox, "Verify after writing"}});
    }
};

TEST_F(TabsControlGolden, ATabbedDialogWithFieldsLooksAsTheGoldenShows) {
    auto* director = new CDLOGDirector;
    director->IDLOGDirector(kDialog, fRoot.get(), false);
    CWindow* window = director->GetWindow();
    ASSERT_NE(window, nullptr);
    auto* tabs = dynamic_cast<CTabsControl*>(window->FindViewByID(3));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->GetNumTabPanels(), 2);
    auto* copies = dynamic_cast<CDialogText*>(tabs->GetTabPanel(1)->FindViewByID(4));
    auto* password = dynamic_cast<CDialogText*>(tabs->GetTabPanel(1)->FindViewByID(6));
    ASSERT_TRUE(copies && password);
    // Fixed texts, so that the picture is the same on each run.
    copies->SetTextString(TCFString("2"));
    password->SetTextString(TCFString("secret"));
    window->Select();
    Rect all{0, 0, 250, 380};
    // The whole content is marked, so the single update below redraws all of it and not just the
    // fields that changed.
    InvalWindowRect(window->GetMacWindow(), &all);
    window->Update();

    // The process number keeps test runs going on at the same time from overwriting each other's
    // picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-tabbed-dialog-" + std::to_string(getpid()) + ".png");
    OSStatus dumped = HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str());
    ASSERT_EQ(dumped, noErr);
    // Copied before the check for the compare tool, so a picture can be kept even where the test
    // is skipped. The folder must exist, since a failed copy throws.
    if (const char* keep = getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "tabbed-dialog.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        // GTEST_SKIP returns from the test, so the temporary picture has to go first.
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result = golden::Compare(kavortest::SourceDir() + "/tests/framework/golden/tabbed-dialog.png", dump);
    // Removed before the expectations, so a mismatch leaves no temporary file behind.
    std::filesystem::remove(dump);
    // The count is text, and a single differing pixel is enough to fail.
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
