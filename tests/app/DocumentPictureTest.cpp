#include "src/app/CRiduDORURApp.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/GoldenPicture.h"

#include <cstdlib>

namespace {

// The main window with an empty data disc and no recorder, as drawn.
TEST_F(DocumentTest, PictureOfTheMainWindowWithAnEmptyDataDisc) {
    StartWithDocument({CRiduDORURApp::kShiftKey});
    ASSERT_EQ(gRecorder, nullptr);
    std::filesystem::path dump = DumpMainWindow("main-window-data");
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "main-window-data.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result =
        golden::Compare(KAVOR_SOURCE_DIR "/tests/app/golden/main-window-data.png", dump, "2%");
    std::filesystem::remove(dump);
    EXPECT_EQ(result.status, 0) << result.differingPixels;
}

} // namespace
