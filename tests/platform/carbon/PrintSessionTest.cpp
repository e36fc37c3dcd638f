// Print sessions: settings and formats brought in line by validation, the
// fixed paper and page, the dialogs answered by the interaction policy, and
// jobs whose pages land in a PDF that poppler's pdfinfo reads back, the file
// appearing only when the job ends well.
#include "carbon/printing/Printing.h"

#include "tests/support/PdfInfo.h"
#include "tests/support/ScratchFolderTest.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/drawing/QuickDraw.h"

#include <filesystem>
#include <optional>

namespace {

// Answers the print dialog with fixed choices, or cancels; accepts or
// cancels page setup.
class PrintAnswers : public RefusingPolicy {
public:
    OSStatus AnswerPageSetup() override { return acceptPageSetup ? noErr : -128; }
    // Keeps the choices the dialog was opened with before overwriting them, even when the answer
    // is a cancel. On a cancel the caller's choices stay untouched.
    OSStatus AnswerPrint(PrintChoices& choices) override {
        asked = choices;
        if (!answer) return -128;
        choices = *answer;
        return noErr;
    }
    // Both dialogs are refused by default; a case has to opt in to an acceptance.
    bool acceptPageSetup = false;
    std::optional<PrintChoices> answer;
    std::optional<PrintChoices> asked;
};

class PrintSessionTest : public ScratchFolderTest {
protected:
    PrintSessionTest() : ScratchFolderTest("kavor-print") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // The session comes first because the default settings and format are asked for through
        // it.
        ASSERT_EQ(PMCreateSession(&fSession), kPMNoError);
        ASSERT_EQ(PMCreatePrintSettings(&fSettings), kPMNoError);
        ASSERT_EQ(PMCreatePageFormat(&fFormat), kPMNoError);
        ASSERT_EQ(PMSessionDefaultPrintSettings(fSession, fSettings), kPMNoError);
        ASSERT_EQ(PMSessionDefaultPageFormat(fSession, fFormat), kPMNoError);
        // The policy is a member of this fixture, so TearDown takes the pointer back before the
        // fixture goes away.
        SetInteractionPolicy(&fAnswers);
    }
    void TearDown() override {
        SetInteractionPolicy(nullptr);
        // Released in the reverse order of their creation. fSession may by now be a second session
        // that a case put in place of the first.
        PMRelease(fFormat);
        PMRelease(fSettings);
        PMRelease(fSession);
        ScratchFolderTest::TearDown();
    }

    std::string Target() const { return Path("out.pdf"); }
    // Files in the scratch folder, hidden ones included.
    size_t FileCount() const {
        size_t count = 0;
        // The iterator leaves out "." and ".." and does not descend into folders. A running job's
        // temporary file is counted.
        for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(fRoot)) ++count;
        return count;
    }
    // Begins and ends that many pages, each with a filled square.
    void PrintPages(int pages) {
        // A failed ASSERT returns from this helper alone; the calling case records the failure but
        // carries on.
        for (int i = 0; i < pages; ++i) {
            ASSERT_EQ(PMSessionBeginPage(fSession, fFormat, nullptr), kPMNoError);
            // The context exists only between the begin and the end of a page, so it is fetched
            // anew for each one and made the current port before painting.
            void* context = nullptr;
            ASSERT_EQ(PMSessionGetGraphicsContext(fSession, kPMGraphicsContextQuickDraw, &context), kPMNoError);
            SetPort(static_cast<CGrafPtr>(context));
            Rect square{10, 10, 110, 110};
            PaintRect(&square);
            ASSERT_EQ(PMSessionEndPage(fSession), kPMNoError);
        }
    }
    // Reads the file at Target, so the job must have been ended first.
    std::string Pdfinfo() const { return pdf::Info(Target()); }

    PMPrintSession fSession = nullptr;
    PMPrintSettings fSettings = nullptr;
    PMPageFormat fFormat = nullptr;
    PrintAnswers fAnswers;
};

TEST_F(PrintSessionTest, ThePaperIsA4WithThePageAt28And30) {
    PMRect paper, page;
    PMResolution resolution;
    ASSERT_EQ(PMGetAdjustedPaperRect(fFormat, &paper), kPMNoError);
    ASSERT_EQ(PMGetAdjustedPageRect(fFormat, &page), kPMNoError);
    ASSERT_EQ(PMGetResolution(fFormat, &resolution), kPMNoError);
    // The origin is the page's top-left corner, so the paper starts at -28, -30. The margins are
    // even: 594 - 538 leaves 28 on either side, and 841 - 781 leaves 30 above and below.
    EXPECT_EQ(paper.right - paper.left, 594);
    EXPECT_EQ(paper.bottom - paper.top, 841);
    EXPECT_EQ(-paper.left, 28);
    EXPECT_EQ(-paper.top, 30);
    EXPECT_EQ(page.right - page.left, 538);
    EXPECT_EQ(page.bottom - page.top, 781);
    // At 72 units to the inch a unit is one point, so the paper size above is also the size
    // pdfinfo reports in points.
    EXPECT_EQ(resolution.hRes, 72);
    EXPECT_EQ(resolution.vRes, 72);
}

TEST_F(PrintSessionTest, ValidationSaysWhetherItChangedTheSettings) {
    // Starts as true so that a false afterwards shows the call wrote its answer.
    Boolean changed = true;
    EXPECT_EQ(PMSessionValidatePrintSettings(fSession, fSettings, &changed), kPMNoError);
    EXPECT_FALSE(changed);
    EXPECT_EQ(PMSessionValidatePageFormat(fSession, fFormat, &changed), kPMNoError);
    EXPECT_FALSE(changed);

    // Copies and page numbers count from 1. Validation raises both zeros to 1 and reports the
    // change.
    PMSetCopies(fSettings, 0, false);
    PMSetFirstPage(fSettings, 0, false);
    EXPECT_EQ(PMSessionValidatePrintSettings(fSession, fSettings, &changed), kPMNoError);
    EXPECT_TRUE(changed);
    UInt32 copies = 0, first = 0;
    PMGetCopies(fSettings, &copies);
    PMGetFirstPage(fSettings, &first);
    EXPECT_EQ(copies, 1u);
    EXPECT_EQ(first, 1u);
}

TEST_F(PrintSessionTest, ReleasedOrForeignHandlesAreRefused) {
    PMPrintSettings settings = nullptr;
    PMCreatePrintSettings(&settings);
    EXPECT_EQ(PMRelease(settings), kPMNoError);
    // The handle is stale after the first release and has to be recognised as such, not released
    // twice.
    EXPECT_EQ(PMRelease(settings), kPMInvalidParameter);
    EXPECT_EQ(PMSessionValidatePrintSettings(fSession, settings, nullptr), kPMInvalidPrintSettings);
    // A refused call also leaves its code in the session, where PMSessionError finds it. Without a
    // session the error is about the session itself.
    EXPECT_EQ(PMSessionError(fSession), kPMInvalidPrintSettings);
    EXPECT_EQ(PMSessionError(nullptr), kPMInvalidPrintSession);
}

TEST_F(PrintSessionTest, ThePrintDialogTakesItsPagesAndFileFromTheAnswer) {
    // A path set beforehand shows that the dialog offers the current settings to the policy before
    // it takes the answer.
    PMSetOutputPath(fSettings, "/before.pdf");
    // First page, last page, copies and file, in this order; the getters below read 2, 5 and 3
    // back from the settings.
    fAnswers.answer = PrintChoices{2, 5, 3, Target()};
    Boolean accepted = false;
    ASSERT_EQ(PMSessionPrintDialog(fSession, fSettings, fFormat, &accepted), kPMNoError);
    EXPECT_TRUE(accepted);
    // Fatal, because the next lines read through the optional.
    ASSERT_TRUE(fAnswers.asked);
    EXPECT_EQ(fAnswers.asked->path, "/before.pdf");
    EXPECT_EQ(fAnswers.asked->lastPage, kPMPrintAllPages);
    UInt32 first = 0, last = 0, copies = 0;
    PMGetFirstPage(fSettings, &first);
    PMGetLastPage(fSettings, &last);
    PMGetCopies(fSettings, &copies);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(last, 5u);
    EXPECT_EQ(copies, 3u);
    EXPECT_EQ(PMGetOutputPath(fSettings), Target());
    EXPECT_EQ(PMSessionError(fSession), kPMNoError);
}

TEST_F(PrintSessionTest, RefusedDialogsEndAsTheUsersCancel) {
    for (bool pageSetup : {false, true}) {
        SCOPED_TRACE(pageSetup ? "page setup" : "print");
        // Clears the cancel left by the round before, which could otherwise pass for this round's.
        PMSessionSetError(fSession, kPMNoError);
        Boolean accepted = true;
        OSStatus status = pageSetup ? PMSessionPageSetupDialog(fSession, fFormat, &accepted)
                                    : PMSessionPrintDialog(fSession, fSettings, fFormat, &accepted);
        // A cancel is no failed call: the status is clean, accepted is false, and kPMCancel shows
        // up only as the session's error.
        EXPECT_EQ(status, kPMNoError);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(PMSessionError(fSession), kPMCancel);
    }
    // The refused print dialog left the settings without an output file.
    EXPECT_EQ(PMGetOutputPath(fSettings), "");
    fAnswers.acceptPageSetup = true;
    PMSessionSetError(fSession, kPMNoError);
    Boolean accepted = false;
    EXPECT_EQ(PMSessionPageSetupDialog(fSession, fFormat, &accepted), kPMNoError);
    EXPECT_TRUE(accepted);
}

TEST_F(PrintSessionTest, AJobWritesItsPagesAsAPDFOfA4Pages) {
    // The pages are counted by pdfinfo, so without it the job would have nothing to be checked
    // against.
    if (!pdf::HaveTools()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    PMSetOutputPath(fSettings, Target());
    ASSERT_EQ(PMSessionBeginDocument(fSession, fSettings, fFormat), kPMNoError);
    PrintPages(3);
    ASSERT_EQ(PMSessionEndDocument(fSession), kPMNoError);
    std::string info = Pdfinfo();
    EXPECT_EQ(pdf::InfoField(info, "Pages"), "3") << info;
    EXPECT_EQ(pdf::InfoField(info, "Page size"), "594 x 841 pts (A4)") << info;
    // The job's temporary file is gone by now; the finished PDF is the one file left.
    EXPECT_EQ(FileCount(), 1u);
}

TEST_F(PrintSessionTest, OnlyThePagesWithinTheSettingsRangeAreWritten) {
    if (!pdf::HaveTools()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    PMSetOutputPath(fSettings, Target());
    // Page numbers count from 1, so of the five pages printed below the second and third are
    // written. The caller still begins and ends all five, and those outside the range succeed too.
    PMSetFirstPage(fSettings, 2, false);
    PMSetLastPage(fSettings, 3, false);
    ASSERT_EQ(PMSessionBeginDocument(fSession, fSettings, fFormat), kPMNoError);
    PrintPages(5);
    ASSERT_EQ(PMSessionEndDocument(fSession), kPMNoError);
    std::string info = Pdfinfo();
    EXPECT_EQ(pdf::InfoField(info, "Pages"), "2") << info;
}

TEST_F(PrintSessionTest, ACancelledOrFailedJobLeavesNoFileAndKeepsTheOldOne) {
    WriteFile("out.pdf", "old");
    PMSetOutputPath(fSettings, Target());
    // A job is given up in two ways: by a cancel set on the session, and by releasing the session
    // while its document is open.
    for (bool releaseOpen : {false, true}) {
        SCOPED_TRACE(releaseOpen ? "session released mid-job" : "cancelled");
        // Starts the round without any error left over from the one before.
        PMSessionSetError(fSession, kPMNoError);
        ASSERT_EQ(PMSessionBeginDocument(fSession, fSettings, fFormat), kPMNoError);
        EXPECT_EQ(FileCount(), 2u); // the old file and the job's temporary one
        PrintPages(1);
        if (releaseOpen) {
            PMRelease(fSession);
            // Gives the second round a live session again, so that TearDown has one to release.
            PMCreateSession(&fSession);
        } else {
            // An error set from outside stops the job: the next page is refused with the same
            // code, and ending the document succeeds but throws the output away.
            PMSessionSetError(fSession, kPMCancel);
            EXPECT_EQ(PMSessionBeginPage(fSession, fFormat, nullptr), kPMCancel);
            EXPECT_EQ(PMSessionEndDocument(fSession), kPMNoError);
        }
        // The temporary file is gone and the old file was never written to, since a job replaces
        // it only at a good end.
        EXPECT_EQ(FileCount(), 1u);
        EXPECT_EQ(ReadFile("out.pdf"), "old");
    }
}

TEST_F(PrintSessionTest, AJobNeedsAFileAndPagesNeedAJob) {
    // The default settings name no output file, so the job cannot begin.
    EXPECT_EQ(PMSessionBeginDocument(fSession, fSettings, fFormat), kPMInvalidParameter);
    EXPECT_EQ(PMSessionBeginPage(fSession, fFormat, nullptr), kPMOutOfScope);
    // Starts as a non-null value, so the null checked below must have been written by the failing
    // call.
    void* context = &context;
    EXPECT_EQ(PMSessionGetGraphicsContext(fSession, kPMGraphicsContextQuickDraw, &context), kPMOutOfScope);
    EXPECT_EQ(context, nullptr);
    // The folder does not exist. The job fails at its beginning, not at a page, and the session
    // keeps the same code.
    PMSetOutputPath(fSettings, fRoot + "/missing/out.pdf");
    EXPECT_EQ(PMSessionBeginDocument(fSession, fSettings, fFormat), -43);
    EXPECT_EQ(PMSessionError(fSession), -43);
}

} // namespace
