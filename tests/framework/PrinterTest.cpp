// Printing: strips of page size and the page numbers over them, page breaks,
// the page count's limit, page ranges cut to the document and put in order,
// and a panorama printed through its document into a PDF that poppler's
// pdfinfo and pdftoppm read back.
#include "src/framework/documents/CPrinter.h"

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/PdfInfo.h"
#include "tests/support/ScratchFolderTest.h"

#include "base/Endian.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirectorOwner.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollBar.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Drives a CPrinter made by a test document, with fakes in place of the user and of the pane being
// printed. A test sets strips on the printer directly, or shows a window whose main pane chooses
// them in Paginate and notes each page asked for in PrintPage. DoPrint goes through the faked
// print dialog, while PrintRange goes round it and sets the output path itself. What counts
// afterwards is the list of pages noted, the error raised and what lies in the scratch folder.
// Strip sizes are measured against the page size given here.
constexpr short kPageWidth = 538, kPageHeight = 781;

// The print dialog answered with a page range and a file, or cancelled.
class PrintAnswers : public RefusingPolicy {
public:
    // The code -128 is the Mac's "user cancelled" error, so a fresh PrintAnswers cancels both
    // dialogs until a test sets acceptPageSetup or answer.
    OSStatus AnswerPageSetup() override { return acceptPageSetup ? noErr : -128; }
    OSStatus AnswerPrint(PrintChoices& choices) override {
        // Counted before the answer is looked at, so that a cancelled dialog counts as shown too.
        ++printDialogs;
        if (!answer) return -128;
        choices = *answer;
        return noErr;
    }
    bool acceptPageSetup = false;
    // Empty means cancel. A value set here stays for later dialogs until it is replaced.
    std::optional<PrintChoices> answer;
    int printDialogs = 0;
};

// Prints on rows x columns pages and notes which pages it was asked for.
class StripsPane : public CPane {
public:
    StripsPane(short rows, short columns) : fRows(rows), fColumns(columns) {}
    // Gives the strips without sizes and ignores the page size passed in, so the document has rows
    // times columns pages: 1 by 3 gives 3.
    void Paginate(CPrinter* printer, short, short) override { printer->SetStrips(fRows, fColumns); }
    void PrintPage(short page, short width, short height, CPrinter* printer) override {
        // Noted before the failure check, so a page that throws is still in the list: with
        // failingPage 2 of 3 pages the list ends as 1, 2.
        printed.push_back(page);
        if (page == failingPage) LException::Throw(-36);
        CPane::PrintPage(page, width, height, printer);
    }
    // Paints far beyond its frame: only the print clip holds it in.
    void Draw(Rect*) override {
        RGBColor blue{0, 0, 0xFFFF};
        RGBForeColor(&blue);
        // A Rect runs top, left, bottom, right, so this covers 2500 pixels each way around a pane
        // of only 200 by 100.
        Rect all{-500, -500, 2000, 2000};
        PaintRect(&all);
    }
    // Pages in the order they were asked for. The pane outlives a single print, so a test that
    // prints repeatedly must clear this in between.
    std::vector<short> printed;
    // The page whose drawing fails; 0 for none.
    short failingPage = 0;

private:
    short fRows, fColumns;
};

// Squares of 40 pixels, each coloured by its column and row, and a black
// cross through every 200th row and column, so that any page of the
// contents shows where it came from; nothing beyond the contents' bounds.
class PatternPanorama : public CPanorama {
public:
    // The pattern is anchored to the contents, not to the area being drawn, so neighbouring pages
    // fit together. The drawing area is first cut to the contents, and nothing is painted where
    // the two don't meet.
    void Draw(Rect* drawArea) override {
        constexpr short kCell = 40;
        // The long bounds are narrowed to the shorts QuickDraw takes. The contents used here reach
        // 1481 down and 1576 across, well inside a short.
        Rect contents{short(fBounds.top), short(fBounds.left), short(fBounds.bottom), short(fBounds.right)};
        Rect area;
        if (!SectRect(drawArea, &contents, &area)) return;
        // SectRect writes the overlap back into r, so each square or bar is cut to the area, and a
        // shape wholly outside it is not painted.
        auto paint = [&area](Rect r, RGBColor colour) {
            RGBForeColor(&colour);
            if (SectRect(&r, &area, &r)) PaintRect(&r);
        };
        // Starts at the multiple of 40 at or before the area's edge, so that a square cut by the
        // edge is still drawn. For a top of 790, Mod gives 30 and the first row starts at 760.
        for (short top = short(area.top - Mod(area.top, kCell)); top < area.bottom; top += kCell)
            for (short left = short(area.left - Mod(area.left, kCell)); left < area.right; left += kCell) {
                int column = left / kCell, row = top / kCell;
                // Red grows with the column and green with the row, while blue alternates like a
                // chessboard. The mask lets the sums wrap within 16 bits, red from column 20 on
                // and green from row 16 on, so neighbours still differ.
                paint(Rect{top, left, short(top + kCell), short(left + kCell)},
                      RGBColor{UInt16((column * 0x0D00) & 0xFFFF), UInt16((row * 0x1100) & 0xFFFF),
                               UInt16((column + row) % 2 ? 0xFFFF : 0x4000)});
            }
        // The bars are painted after the squares because they must lie on top of them.
        constexpr RGBColor kBlack{0, 0, 0};
        // Bars are 4 pixels thick and start from the multiple of 200 at or before the edge. With a
        // top of 202 the bar from 200 to 204 still shows its last two rows.
        for (short at = short(area.top - Mod(area.top, 200)); at < area.bottom; at += 200)
            paint(Rect{at, area.left, short(at + 4), area.right}, kBlack);
        for (short at = short(area.left - Mod(area.left, 200)); at < area.right; at += 200)
            paint(Rect{area.top, at, area.bottom, short(at + 4)}, kBlack);
    }

private:
    // The % operator keeps the sign of its left side, so the divisor is added and the remainder
    // taken again, which gives 0 to by - 1 for negative values too. For -10 and 40: -10, then 30,
    // then 30. The divisor must be positive.
    static short Mod(short value, short by) { return short(((value % by) + by) % by); }
};

// Panes draw into the window's own port.
class PaneWindow : public CWindow {
public:
    // The base class has to run first, because the port is filled in here only when it was left
    // null.
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
};

// A document that prints its main pane; owned by the test's root director.
class TestDocument : public CDocument {
public:
    explicit TestDocument(CDirectorOwner* owner) { IDocument(owner, false); }
};

// Builds 23 bytes of zeros with three 16-bit values written big-endian, the byte order of Mac
// resource data, whatever the machine running the test uses. SetUp registers the result under the
// scroll bar's template ID.
std::vector<UInt8> ScrollBarTemplate() {
    std::vector<UInt8> t(23, 0);
    WriteBE16(&t[4], 16);
    WriteBE16(&t[6], 100);
    WriteBE16(&t[16], 16);
    return t;
}

// Holds one desktop, one root director and one document with its printer for each test. The
// document and printer are plain pointers that the fixture does not delete itself; they must not
// be used once fOwner has been reset.
class PrinterTest : public ScratchFolderTest {
protected:
    PrinterTest() : ScratchFolderTest("kavor-printer") {}
    void SetUp() override {
        ScratchFolderTest::SetUp();
        // Windows live in a list shared by the whole process, so any left by an earlier test are
        // disposed of before this one starts.
        ModelReset();
        // A global region made once and kept for the tests that follow, hence the check.
        if (!gUtilRgn) gUtilRgn = NewRgn();
        fResources.AddBytes('CNTL', CScrollBar::kTemplateID, ScrollBarTemplate());
        fDesktop = std::make_unique<CDesktop>();
        // The global only borrows the desktop that fDesktop owns, so TearDown has to clear it when
        // the desktop goes.
        gDesktop = fDesktop.get();
        fOwner = std::make_unique<CDirectorOwner>(nullptr);
        fDocument = new TestDocument(fOwner.get());
        fPrinter = fDocument->MakePrinter();
        // The policy is the address of a fixture member, so TearDown must withdraw it before the
        // fixture is destroyed.
        SetInteractionPolicy(&fAnswers);
    }
    void TearDown() override {
        SetInteractionPolicy(nullptr);
        // The owner goes before the desktop, since the document's windows were set up with a
        // pointer to that desktop.
        fOwner.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        CView::ForceNextPrepare();
        ModelReset();
        ScratchFolderTest::TearDown();
    }
    // The loop ends only because DisposeWindow takes a window off the list whose head
    // GetWindowList returns.
    static void ModelReset() {
        while (WindowRef w = GetWindowList()) DisposeWindow(w);
    }

    // A shown window of the document with its content at global (50, 100).
    CWindow* Window() {
        // Top, left, bottom, right: content 300 high and 400 wide.
        Rect bounds{50, 100, 350, 500};
        WindowRef macWindow = nullptr;
        // EXPECT is used because ASSERT would return without a value, and this method has to
        // return a window.
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &macWindow),
                  noErr);
        auto* window = new PaneWindow;
        window->IWindowFromRef(macWindow, false, fDesktop.get(), fDocument);
        // The document must know the window before a pane in it becomes the main pane, so tests
        // call Window() first.
        fDocument->SetWindow(window);
        window->Show();
        return window;
    }
    // Puts a pane 200 wide and 100 high at (20, 30) in a new window and makes it what the document
    // prints. The pointer returned is for looking at the pane; the caller does not delete it.
    StripsPane* Strips(short rows, short columns) {
        auto* pane = new StripsPane(rows, columns);
        pane->IPane(Window(), fDocument, 200, 100, 20, 30, sizFIXEDLEFT, sizFIXEDTOP);
        fDocument->SetMainPane(pane);
        return pane;
    }
    std::string Target() const { return Path("printed.pdf"); }
    // Makes the print dialog accept with this range and the scratch file. A test that doesn't call
    // it has its DoPrint cancelled.
    void AnswerPrintDialog(UInt32 first, UInt32 last) { fAnswers.answer = PrintChoices{first, last, 1, Target()}; }
    std::string Pdfinfo() const { return pdf::Info(Target()); }
    void PrintRange(short first, short last) {
        // No dialog runs on this path, so the output file has to be put into the print settings
        // before printing starts.
        PMSetOutputPath(fPrinter->GetPrintSettings(), Target());
        fPrinter->PrintPageRange(first, last);
    }

    TempResourceFile fResources;
    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fOwner;
    TestDocument* fDocument = nullptr;
    // Made by fDocument and fetched anew in SetUp for each test.
    CPrinter* fPrinter = nullptr;
    PrintAnswers fAnswers;
};

// --- Strips and page numbers

TEST_F(PrinterTest, PagesRunDownTheColumnsOrAcrossTheRows) {
    struct Case {
        tPrintDirection direction;
        short page, row, column;
    } cases[] = {
        {kPrintDownColumns, 1, 1, 1}, {kPrintDownColumns, 3, 3, 1}, {kPrintDownColumns, 4, 1, 2},
        {kPrintDownColumns, 6, 3, 2}, {kPrintAcrossRows, 2, 1, 2},  {kPrintAcrossRows, 3, 2, 1},
        {kPrintAcrossRows, 4, 2, 2},  {kPrintAcrossRows, 6, 3, 2},
    };
    // Three rows by two columns. Down the columns, page 4 has three pages before it, which fill
    // column 1, so it is row 1 of column 2. Across the rows, those three fill row 1 and half of
    // row 2, so it is row 2 of column 2.
    fPrinter->SetStrips(3, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " page " << c.page);
        fPrinter->SetPrintDir(c.direction);
        short row = 0, column = 0;
        fPrinter->PageNumToStrips(c.page, &row, &column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

TEST_F(PrinterTest, StripsArePageSizedAndPagesLieWhereTheirStripsBegin) {
    EXPECT_FALSE(fPrinter->HavePagination());
    fPrinter->SetStrips(3, 2);
    EXPECT_TRUE(fPrinter->HavePagination());
    short rows = 0, columns = 0;
    fPrinter->GetStripCount(&rows, &columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 2);
    // Only row 2 shrinks, which moves row 3 up without resizing it: its top is 781 + 100 = 881 and
    // its bottom 881 + 781 = 1662.
    fPrinter->SetStripHeight(2, 100);
    LongRect area;
    fPrinter->GetPageArea(6, &area); // row 3 of column 2
    EXPECT_EQ(area.left, kPageWidth);
    EXPECT_EQ(area.right, 2 * kPageWidth);
    EXPECT_EQ(area.top, kPageHeight + 100);
    EXPECT_EQ(area.bottom, 2 * kPageHeight + 100);
    fPrinter->ResetPagination();
    EXPECT_FALSE(fPrinter->HavePagination());
}

TEST_F(PrinterTest, ABreakPastTheLastStripAddsOneEndingAtTheBreak) {
    fPrinter->SetStrips(1, 1);
    // There is only column 1, ending at 538, so a break for column 2 creates that column from 538
    // to 900, which is 362 wide.
    fPrinter->SetHorizPageBreak(2, 900);
    // Row 1 exists already, so this moves its end from 781 to 500 and the number of rows stays 1.
    fPrinter->SetVertPageBreak(1, 500);
    short rows = 0, columns = 0;
    fPrinter->GetStripCount(&rows, &columns);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(rows, 1);
    LongRect area;
    fPrinter->GetPageArea(2, &area);
    EXPECT_EQ(area.left, kPageWidth);
    EXPECT_EQ(area.right, 900);
    EXPECT_EQ(area.bottom, 500);
}

// --- Page counts and ranges

TEST_F(PrinterTest, AThousandPagesAreTooManyAndNothingPrints) {
    StripsPane* pane = Strips(1000, 1);
    // Only two pages are asked for, which shows that the size of the document is refused and not
    // the size of the range.
    AnswerPrintDialog(1, 2);
    try {
        fPrinter->DoPrint();
        ADD_FAILURE() << "printed 1000 pages";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 128);
        EXPECT_TRUE(e.GetMessage() == GetErrorMsgText(128, 4));
    }
    EXPECT_TRUE(pane->printed.empty());
    // The refusal must also leave nothing half done: the pane is out of printing mode, no file
    // exists and the print session is gone.
    EXPECT_FALSE(pane->IsPrinting());
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_EQ(fPrinter->GetPrintSession(), nullptr);
}

TEST_F(PrinterTest, NineHundredNinetyNinePagesPrint) {
    StripsPane* pane = Strips(999, 1);
    EXPECT_EQ(fDocument->PageCount(), 999);
    // Printing just the last two pages reaches the highest page number allowed without drawing all
    // 999.
    PrintRange(998, 999);
    EXPECT_EQ(pane->printed, (std::vector<short>{998, 999}));
    EXPECT_EQ(PrintError(), kPMNoError);
}

TEST_F(PrinterTest, RangesAreCutToTheDocumentAndPutInOrder) {
    struct Case {
        short first, last;
        std::vector<short> printed;
    } cases[] = {{2, 50, {2, 3}}, {3, 1, {1, 2, 3}}, {2, 2, {2}}};
    // Three pages side by side. The range 2 to 50 loses everything past page 3, and 3 to 1 is
    // turned round to 1 to 3.
    StripsPane* pane = Strips(1, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        // The same pane serves each case, so the pages of the previous one have to be forgotten.
        pane->printed.clear();
        PrintRange(c.first, c.last);
        EXPECT_EQ(pane->printed, c.printed);
        // The order of pages is checked even without the PDF tools; only the count in the file
        // depends on them.
        if (pdf::HaveTools(true)) {
            EXPECT_EQ(pdf::InfoField(Pdfinfo(), "Pages"), std::to_string(c.printed.size()));
        }
    }
}

// "r,g,b" of one pixel of a picture.
std::string PixelOf(const std::string& png, int x, int y) {
    std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    // In ImageMagick's fx expressions a channel runs from 0 to 1, so it is multiplied by 255 and
    // cut to a whole number. The info: target makes convert print the text and write no picture.
    // The path stands in single quotes and must not contain one.
    return RunCommand("convert '" + png + "' -format '%[fx:int(255*" + at + ".r)],%[fx:int(255*" + at +
                      ".g)],%[fx:int(255*" + at + ".b)]' info:");
}

TEST_F(PrinterTest, APlainPanePrintsOnOnePageClippedToItsFrame) {
    if (!pdf::HaveTools(true) || !golden::HaveCompare()) GTEST_SKIP() << "poppler-utils or ImageMagick is missing";
    auto* pane = new StripsPane(1, 1);
    pane->IPane(Window(), fDocument, 200, 100, 20, 30, sizFIXEDLEFT, sizFIXEDTOP);
    fDocument->SetMainPane(pane);
    // Page 9 doesn't exist; the range is cut to the single page there is.
    AnswerPrintDialog(1, 9);
    fPrinter->DoPrint();
    EXPECT_EQ(pdf::InfoField(Pdfinfo(), "Pages"), "1");
    // The page starts at (28, 30) on the paper; the frame's corner lies there.
    // Poppler's smoothing tints the pixel just right of a clip's edge.
    struct Case {
        int x, y;
        const char* colour;
    } cases[] = {{28, 30, "0,0,255"}, {227, 129, "0,0,255"}, {229, 80, "255,255,255"},
                 {100, 130, "255,255,255"}, {27, 50, "255,255,255"}};
    // At 72 dots per inch one pixel is one PDF point, so the coordinates above can be used as they
    // are. With -singlefile the output is page.png, without a page number in its name.
    Run("pdftoppm -r 72 -png -singlefile '" + Target() + "' '" + Path("page") + "'");
    for (const Case& c : cases)
        EXPECT_EQ(PixelOf(Path("page.png"), c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(PrinterTest, ACancelledPrintDialogPrintsNothing) {
    // No answer is set, so the dialog reports a cancel.
    StripsPane* pane = Strips(1, 2);
    fPrinter->DoPrint();
    EXPECT_EQ(fAnswers.printDialogs, 1);
    EXPECT_FALSE(fPrinter->PrintConfirmed());
    EXPECT_TRUE(pane->printed.empty());
    EXPECT_FALSE(std::filesystem::exists(Target()));
    // An empty folder shows that no temporary file was left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), std::filesystem::directory_iterator()), 0);
}

TEST_F(PrinterTest, APageThatFailsEndsTheJobWithoutAFile) {
    StripsPane* pane = Strips(1, 3);
    pane->failingPage = 2;
    // A file from an earlier print is already there; the failed job must neither replace nor
    // remove it.
    WriteFile("printed.pdf", "old");
    AnswerPrintDialog(1, 3);
    try {
        fPrinter->DoPrint();
        ADD_FAILURE() << "the failing page was not reported";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -36);
    }
    // Page 3 is not asked for after page 2 has failed.
    EXPECT_EQ(pane->printed, (std::vector<short>{1, 2}));
    EXPECT_FALSE(pane->IsPrinting());
    EXPECT_EQ(ReadFile("printed.pdf"), "old");
    // The old file is the only entry, so the aborted job left no partial output beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot), std::filesystem::directory_iterator()), 1);
}

TEST_F(PrinterTest, AnAcceptedPageSetupMakesThePaginationAnew) {
    fPrinter->SetStrips(2, 2);
    // acceptPageSetup is still false here, so the setup is cancelled and the strips stay. Only the
    // accepted one below throws them away.
    EXPECT_FALSE(fPrinter->DoPageSetup());
    EXPECT_TRUE(fPrinter->HavePagination());
    fAnswers.acceptPageSetup = true;
    EXPECT_TRUE(fPrinter->DoPageSetup());
    EXPECT_FALSE(fPrinter->HavePagination());
}

// --- A panorama on paper

class PanoramaPrintTest : public PrinterTest {
protected:
    void SetUp() override {
        // Has to come first, as it makes the document and desktop that Window() uses.
        PrinterTest::SetUp();
        CWindow* window = Window();
        auto* scrollPane = new CScrollPane;
        scrollPane->IScrollPane(window, fDocument, 300, 200, 10, 10, sizFIXEDLEFT, sizFIXEDTOP, true, true, true);
        fPanorama = new PatternPanorama;
        // 283 by 183 is 17 less each way than the scroll pane's 300 by 200.
        fPanorama->IPanorama(scrollPane, scrollPane, 283, 183, 1, 1, sizELASTIC, sizELASTIC);
        // Two rows of three pages: both extents just short of whole pages.
        LongRect bounds{0, 0, 2 * kPageHeight - 81, 3 * kPageWidth - 38};
        // The bounds come before ScrollTo, so that the panorama already has contents to scroll
        // over.
        fPanorama->SetBounds(&bounds);
        scrollPane->InstallPanorama(fPanorama);
        // A LongPt holds the vertical part first: 120 down and 70 across, which the test looks for
        // again after printing.
        LongPt scrolled{120, 70};
        fPanorama->ScrollTo(&scrolled, false);
        fDocument->SetMainPane(fPanorama);
    }
    PatternPanorama* fPanorama = nullptr;
};

TEST_F(PanoramaPrintTest, SixA4PagesOfTheContentsThenThePanoramaIsBackWhereItWas) {
    if (!pdf::HaveTools(true)) GTEST_SKIP() << "pdfinfo and pdftoppm (poppler-utils) are not installed";
    // The end of the range is the constant for all pages, which is cut to the six pages there are.
    AnswerPrintDialog(1, kPMPrintAllPages);
    fPrinter->DoPrint();
    EXPECT_EQ(PrintError(), kPMNoError);
    std::string info = Pdfinfo();
    EXPECT_EQ(pdf::InfoField(info, "Pages"), "6") << info;
    // The paper exceeds the 538 by 781 page by 56 and 60 points, which leaves margins of 28 and 30
    // on each side.
    EXPECT_EQ(pdf::InfoField(info, "Page size"), "594 x 841 pts (A4)") << info;
    LongPt position;
    // The panorama was scrolled away from its origin in SetUp, so a print that failed to restore
    // its position would show here.
    fPanorama->GetPosition(&position);
    EXPECT_EQ(position.h, 70);
    EXPECT_EQ(position.v, 120);
    EXPECT_FALSE(fPanorama->IsPrinting());

    // Page 4 runs down the columns: row 2 of column 2.
    Run("pdftoppm -r 72 -png -f 4 -l 4 -singlefile '" + Target() + "' '" + Path("page4") + "'");
    // If this variable names a folder, the picture is copied there. This comes before the
    // comparison, so the picture is kept even when the comparison fails or is skipped.
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(Path("page4.png"), std::filesystem::path(keep) / "print-panorama-page4.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // A skip leaves the test at once, so it stands after the checks that need only the PDF tools.
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick's compare is not installed";
    golden::Comparison result =
        golden::Compare(kavortest::SourceDir() + "/tests/framework/golden/print-panorama-page4.png", Path("page4.png"), "2%");
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
