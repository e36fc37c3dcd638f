// How lists look: two lists side by side, the left one active with two rows
// filled in the hilite colour, the right one inactive with its selection
// outlined and the insertion bar of a drag between two of its rows.
#include "tests/framework/ArrayPaneFixture.h"

#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace arraypanes {
namespace {

TEST_F(ArrayPaneTest, ActiveAndInactiveSelectionsAndTheInsertionBarLookAsTheGoldenShows) {
    CWindow* window = DocumentWindow(Rect{100, 100, 290, 540});
    NameList* left = List(window, {"Alpha", "Bravo", "Charlie", "Delta", "Echo"});
    NameList* right = List(window, {"One", "Two", "Three", "Four", "Five"}, 230);
    for (NameList* list : {left, right}) list->SetCustomHilite(true);
    SelectRows(left, {0, 1});
    SelectRows(right, {1, 2});
    right->Deactivate();
    for (int i = 0; i < 5; ++i) fApplication->Process1Event();
    fCatchers.back()->ShowMark(4);

    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-array-panes-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()), noErr);
    if (const char* keep = getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "array-panes.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result = golden::Compare(kavortest::SourceDir() + "/tests/framework/golden/array-panes.png", dump);
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
} // namespace arraypanes
