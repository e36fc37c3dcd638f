// GTK's print dialog before a print session, answered from outside: the
// desktop end-to-end test runs this under a display, presses Return in the
// dialog and reads the PDF it named back with pdfinfo. Skipped otherwise.
#include "carbon/drawing/QuickDraw.h"
#include "carbon/gtk/GtkServices.h"
#include "carbon/printing/Printing.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GtkPrintDialogsTest, ReturnInThePrintDialogPrintsThePagesToThePdfFileItNames) {
    const char* target = std::getenv("KAVOR_DESKTOP_PRINT_TO");
    if (!target) GTEST_SKIP() << "run by the desktop end-to-end test, which answers the dialog";
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    GtkServices::Install();
    PMPrintSession session = nullptr;
    PMPrintSettings settings = nullptr;
    PMPageFormat format = nullptr;
    ASSERT_EQ(PMCreateSession(&session), kPMNoError);
    ASSERT_EQ(PMCreatePrintSettings(&settings), kPMNoError);
    ASSERT_EQ(PMCreatePageFormat(&format), kPMNoError);
    ASSERT_EQ(PMSessionDefaultPrintSettings(session, settings), kPMNoError);
    ASSERT_EQ(PMSessionDefaultPageFormat(session, format), kPMNoError);
    PMSetOutputPath(settings, target);

    Boolean accepted = false;
    ASSERT_EQ(PMSessionPrintDialog(session, settings, format, &accepted), kPMNoError);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(PMGetOutputPath(settings), target);
    ASSERT_EQ(PMSessionBeginDocument(session, settings, format), kPMNoError);
    // Three rows of two strips: six pages.
    for (int page = 0; page < 6; ++page) {
        ASSERT_EQ(PMSessionBeginPage(session, format, nullptr), kPMNoError);
        void* context = nullptr;
        ASSERT_EQ(PMSessionGetGraphicsContext(session, kPMGraphicsContextQuickDraw, &context), kPMNoError);
        SetPort(static_cast<CGrafPtr>(context));
        Rect square{10, 10, 110, 110};
        PaintRect(&square);
        ASSERT_EQ(PMSessionEndPage(session), kPMNoError);
    }
    ASSERT_EQ(PMSessionEndDocument(session), kPMNoError);
    PMRelease(format);
    PMRelease(settings);
    PMRelease(session);
}

} // namespace
