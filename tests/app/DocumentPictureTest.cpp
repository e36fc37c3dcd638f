#include "src/app/CRiduDORURApp.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/GoldenPicture.h"

#include <cstdlib>
#include "tests/support/TestPaths.h"

namespace {

// The main window with an empty data disc and no recorder, as drawn.
TEST_F(DocumentTest, PictureOfTheMainWindowWithAnEmptyDataDisc) {
    StartWithDocument({CRiduDORURApp::kShiftKey});
    ASSERT_EQ(gRecorder, nullptr);
    std::filesystem::path dump = DumpMainWindow("main-window-data");
    golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/app/golden", "main-window-data.png");
}

} // namespace
