// The framework document's printing side: the page size it keeps, the page
// count and its limit, the range it hands its pane, and a sub-director
// printing through it with a pane and printer of its own.
#include "src/framework/documents/CDocument.h"

#include "resources/Resources.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/views/CPane.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/support/FailureCode.h"

#include <memory>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// A pane that cuts itself into rows by columns of pages and notes what the
// document hands it.
class StripPane : public CPane {
public:
    // The product of rows and columns is the page count the tests expect, so a 3 by 2 pane has 6
    // pages.
    StripPane(short rows, short columns) : fRows(rows), fColumns(columns) {}
    // Hands the printer a fixed layout whatever the page size is, so the page counts in the tests
    // don't depend on the printer's paper. The size is kept to be compared with what the document
    // reports.
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override {
        ++paginations;
        width = pageWidth;
        height = pageHeight;
        printer->SetStrips(fRows, fColumns);
    }
    // Reads the range through the pointers and leaves it as it is, so the noted values are those
    // the document had settled on before the call.
    void AboutToPrint(short* first, short* last) override {
        firstAsked = *first;
        lastAsked = *last;
    }
    void PrintPage(short page, short pageWidth, short pageHeight, CPrinter* printer) override {
        pages.push_back(page);
        width = pageWidth;
        height = pageHeight;
        printedWith = printer;
    }
    void DonePrinting() override { ++done; }

    int paginations = 0;
    short width = 0;
    short height = 0;
    short firstAsked = 0;
    short lastAsked = 0;
    std::vector<short> pages;
    CPrinter* printedWith = nullptr;
    int done = 0;

private:
    short fRows;
    short fColumns;
};

class DocumentPrintingTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<CApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        fDocument = new CDocument(false);
    }
    // The application goes before the resource file is closed, the reverse of SetUp, so the file
    // stays open for as long as the application lives.
    void TearDown() override {
        fApplication.reset();
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    // The page size the printer reports.
    static void PrinterPage(CPrinter* printer, short* width, short* height) {
        Rect paper, page;
        short hRes, vRes;
        printer->GetPageInfo(&paper, &page, &hRes, &vRes);
        *width = page.right;
        *height = page.bottom;
    }

    std::unique_ptr<CApplication> fApplication;
    short fResources = -1;
    CDocument* fDocument = nullptr;
};

// MakePrinter isn't called here, so the count is 0, an explicit Paginate stops short of the pane,
// and the default page size stays.
TEST_F(DocumentPrintingTest, WithoutAPrinterThereAreNoPages) {
    StripPane pane(2, 2);
    fDocument->SetMainPane(&pane);
    EXPECT_EQ(fDocument->PageCount(), 0);
    fDocument->Paginate();
    EXPECT_EQ(pane.paginations, 0);
    EXPECT_EQ(fDocument->GetPageWidth(), CDocument::kDefaultPageWidth);
    EXPECT_EQ(fDocument->GetPageHeight(), CDocument::kDefaultPageHeight);
    // The pane is a local of the test, so the document has to let go of it before it leaves scope.
    fDocument->SetMainPane(nullptr);
}

TEST_F(DocumentPrintingTest, ThePaneIsPaginatedOnThePrintersPageAndCountedUpTo999Pages) {
    struct Case {
        short rows;
        short columns;
        SInt32 code;
    };
    // The counts are 3 x 2 = 6, then 27 x 37 = 999, which is just allowed, and 25 x 40 = 1000,
    // which is one too many and raises 128.
    const Case cases[] = {{3, 2, 0}, {27, 37, 0}, {25, 40, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
        StripPane pane(c.rows, c.columns);
        fDocument->SetMainPane(&pane);
        CPrinter* printer = fDocument->MakePrinter();
        ASSERT_EQ(fDocument->GetPrinter(), printer);
        // When PageCount raises, the assignment doesn't happen and count stays -1, so it is
        // compared just for the cases without a code.
        short count = -1;
        EXPECT_EQ(CodeOf([&] { count = fDocument->PageCount(); }), c.code);
        if (c.code == 0) {
            EXPECT_EQ(count, c.rows * c.columns);
        }
        // Expected for the 1000 pages too: the pane is laid out first, and the limit is applied to
        // the result.
        EXPECT_EQ(pane.paginations, 1);
        short width, height;
        PrinterPage(printer, &width, &height);
        EXPECT_EQ(fDocument->GetPageWidth(), width);
        EXPECT_EQ(fDocument->GetPageHeight(), height);
        EXPECT_EQ(pane.width, width);
        EXPECT_EQ(pane.height, height);
        // Counted again without a new pagination.
        if (c.code == 0) {
            EXPECT_EQ(fDocument->PageCount(), count);
        }
        EXPECT_EQ(pane.paginations, 1);
        fDocument->SetMainPane(nullptr);
    }
}

TEST_F(DocumentPrintingTest, TheRangeIsPutInOrderAndCutToThePageCountBeforeThePaneSeesIt) {
    struct Case {
        short first, last;
        short firstSeen, lastSeen;
    };
    // With 6 pages, 5 to 2 is turned round to 2 to 5. For 9 to 7 the swap gives 7 to 9, then the
    // cut brings the end down to 6; the start isn't cut, so the pane sees a range with no pages in
    // it, 7 to 6.
    const Case cases[] = {{1, 9999, 1, 6}, {5, 2, 2, 5}, {9, 7, 7, 6}, {3, 3, 3, 3}};
    StripPane pane(3, 2);
    fDocument->SetMainPane(&pane);
    fDocument->MakePrinter();
    for (const Case& c : cases) {
        short first = c.first;
        short last = c.last;
        fDocument->AboutToPrint(&first, &last);
        EXPECT_EQ(pane.firstAsked, c.firstSeen);
        EXPECT_EQ(pane.lastAsked, c.lastSeen);
    }
    fDocument->PrintPageOfDoc(4);
    EXPECT_EQ(pane.pages, std::vector<short>{4});
    EXPECT_EQ(pane.printedWith, fDocument->GetPrinter());
    EXPECT_EQ(pane.width, fDocument->GetPageWidth());
    fDocument->DonePrinting();
    EXPECT_EQ(pane.done, 1);
    fDocument->SetMainPane(nullptr);
}

TEST_F(DocumentPrintingTest, ASubDirectorPrintsThroughTheDocumentAndGivesItsPartsBack) {
    StripPane own(1, 1);
    StripPane sub(2, 1);
    fDocument->SetMainPane(&own);
    CPrinter* ownPrinter = fDocument->MakePrinter();
    // Lives on the test's stack, so the document may use it but must not delete it.
    CPrinter subPrinter(fDocument, nullptr, nullptr);

    fDocument->AboutToPrintSubDirector(&sub, &subPrinter);
    EXPECT_EQ(fDocument->GetMainPane(), &sub);
    EXPECT_EQ(fDocument->GetPrinter(), &subPrinter);
    // Page 2 exists in the 2 by 1 sub pane but not in the document's own 1 by 1 pane.
    fDocument->PrintPageOfDoc(2);
    EXPECT_EQ(sub.printedWith, &subPrinter);
    fDocument->DonePrintingSubDirector();
    EXPECT_EQ(fDocument->GetMainPane(), &own);
    EXPECT_EQ(fDocument->GetPrinter(), ownPrinter);

    // A null part keeps the document's own; a second end changes nothing.
    fDocument->AboutToPrintSubDirector(&sub, nullptr);
    EXPECT_EQ(fDocument->GetMainPane(), &sub);
    EXPECT_EQ(fDocument->GetPrinter(), ownPrinter);
    fDocument->DonePrintingSubDirector();
    fDocument->DonePrintingSubDirector();
    EXPECT_EQ(fDocument->GetMainPane(), &own);
    EXPECT_EQ(fDocument->GetPrinter(), ownPrinter);
    fDocument->SetMainPane(nullptr);
}

TEST_F(DocumentPrintingTest, ADocumentThatGoesWhileASubDirectorPrintsDeletesOnlyItsOwnPrinter) {
    StripPane sub(1, 1);
    fDocument->MakePrinter();
    auto subPrinter = std::make_unique<CPrinter>(fDocument, nullptr, nullptr);
    // From here the installed printer isn't the one MakePrinter made, so the document has to keep
    // the two apart when it is deleted.
    fDocument->AboutToPrintSubDirector(&sub, subPrinter.get());
    EXPECT_TRUE(fDocument->Close(false));
    fDocument = nullptr;
    // Still the sub-director's to delete (a double delete shows under ASan).
    subPrinter.reset();
}

} // namespace
