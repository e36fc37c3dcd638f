// The progress strip in the main window during a write: the bar, its text,
// the remaining time and a stage line, with the abort button moved up beside
// them, as the golden picture shows.
#include "tests/support/DocumentFixture.h"
#include "tests/support/GoldenPicture.h"

#include "src/ui/progress/CThermometerPane.h"

#include <cstdlib>
#include "tests/support/TestPaths.h"

namespace {

class ProgressStrip : public DocumentTest {};

TEST_F(ProgressStrip, AWriteWithAStageLineLooksAsTheGoldenShows) {
    StartWithDocument();
    // A write takes the bottom buttons away first.
    gDoc->HideAllBottomZ5Buttons();
    CThermometerPane* pane = gDoc->CreateZ5ThermometerPane();
    ASSERT_NE(pane, nullptr);
    pane->SetTotalToDo(9000);
    pane->SetTimer(75);
    pane->SetString(TCFString("Writing track 1"));
    pane->SetProgress(4500);
    pane->SetStageString(TCFString("Verifying the first session"));
    HIViewRender(HIViewGetRoot(MainWindow()));

    std::filesystem::path dump = DumpMainWindow("progress-strip-" + std::to_string(getpid()));
    golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/app/golden", "main-window-progress.png", 0, "");
}

} // namespace
