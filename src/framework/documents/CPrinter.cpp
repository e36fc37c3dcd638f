/*
 * Runs a document's printing over Carbon print sessions, which are opened for one task and closed
 * again. The settings and format outlive those sessions and are created with defaults on first
 * use. DoPrint fixes the page range and passes it to PrintPageRange, which brackets the work with
 * the document's AboutToPrint and DonePrinting, has it paginate when there are no strips, and lets
 * PrintPages run the job. Two run arrays of strip widths and heights carry the pagination; page
 * numbers are turned into rows and columns by arithmetic on their counts. The session flags tell
 * ClosePrintMgr what is left to end after an exception.
 */
#include "src/framework/documents/CPrinter.h"

#include "base/MacErrors.h"
#include "carbon/drawing/Cursors.h"
#include "resources/Resources.h"
#include "src/foundation/collections/CRunArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/documents/CDocument.h"
#include "src/framework/views/CView.h"

#include <utility>

namespace {

// A run array's block size: how many runs it grows by.
constexpr short kStripBlockSize = 3;
// Beyond this the print dialog's last page means "to the end".
constexpr UInt32 kMostPages = 999;
// A print without the dialog prints every page once.
constexpr UInt32 kAllPagesLast = 9999;

// Shared by all printers. PrintPages alone sets it, once its session is closed, so dialogs and
// validation leave the last job's result in place.
OSStatus sPrintError = kPMNoError;

// Whether the user may be asked now: always, unless an Apple event that
// forbids it is being handled. A required interaction that the event
// refuses fails with the event's error.
bool InteractionAllowed(bool required) {
    return gApplication ? gApplication->RequestInteraction(required) : true;
}

void ShowWatchCursor() {
    if (gWatchCursor) SetCursor(*gWatchCursor);
}

// A plain cast could turn a value above 32767 negative; here 40000 becomes 32767.
short ClampToShort(UInt32 value) {
    return short(std::min<UInt32>(value, 0x7FFF));
}

} // namespace

OSStatus PrintError() {
    return sPrintError;
}

// Both strip arrays start empty, so HavePagination answers false until the document or a caller
// sets strips.
CPrinter::CPrinter(CDocument* document, PMPrintSettings settings, PMPageFormat format)
    : fPrintSettings(settings), fPageFormat(format), fDocument(document) {
    fStripWidths = new CRunArray(kStripBlockSize);
    fStripHeights = new CRunArray(kStripBlockSize);
    ValidateGiven();
}

// Validation needs a session; an error it leaves is shown, not thrown, so
// that a document still opens with settings its printer no longer likes.
void CPrinter::ValidateGiven() {
    // With no session the given settings and format are kept unchecked, and fValidationChanged
    // stays false.
    if (!OpenPrintMgr(false)) return;
    OSStatus error = PMSessionError(fPrintContext);
    if (error == kPMNoError) {
        Boolean settingsChanged = false, formatChanged = false;
        if (fPrintSettings) error = PMSessionValidatePrintSettings(fPrintContext, fPrintSettings, &settingsChanged);
        if (error == kPMNoError && fPageFormat)
            error = PMSessionValidatePageFormat(fPrintContext, fPageFormat, &formatChanged);
        fValidationChanged = settingsChanged || formatChanged;
        if (error == kPMNoError) error = PMSessionError(fPrintContext);
    }
    // The session ends before the alert goes up, so none is held open while the user reads it.
    ClosePrintMgr();
    if (error != kPMNoError) ErrorAlert(error, nullptr);
}

CPrinter::~CPrinter() {
    // The session goes first, because a job still open in it was begun with the settings and
    // format released below.
    ClosePrintMgr();
    if (fPrintSettings) PMRelease(fPrintSettings);
    if (fPageFormat) PMRelease(fPageFormat);
    delete fStripWidths;
    delete fStripHeights;
}

// --- Session

bool CPrinter::OpenPrintMgr(bool /*useResFile*/) {
    // Opens do not nest: a second one joins the open session, and the first ClosePrintMgr ends it
    // for everybody. A method that may run inside a caller's session must therefore remember
    // whether it opened it.
    if (fSessionOpen) return true;
    PMPrintSession session = nullptr;
    if (PMCreateSession(&session) != kPMNoError || !session) return false;
    fSavedResFile = CurResFile();
    fPrintContext = session;
    fSessionOpen = true;
    return true;
}

// A job still open here was broken off by an exception: it ends as
// cancelled, so that no half-printed file is left behind.
void CPrinter::ClosePrintMgr() {
    if (!fSessionOpen) return;
    // The order matters: page, then document, then session, each inside the next.
    if (fPageBegun) PMSessionEndPage(fPrintContext);
    if (fDocumentBegun) {
        // An error already pending is kept, so the cancel mark does not hide the real cause.
        if (PMSessionError(fPrintContext) == kPMNoError) PMSessionSetError(fPrintContext, kPMCancel);
        PMSessionEndDocument(fPrintContext);
    }
    fPageBegun = fDocumentBegun = false;
    PMPrintSession session = std::exchange(fPrintContext, nullptr);
    PMRelease(session);
    fSessionOpen = false;
    // -1 means that no resource file is waiting to be restored; the exchange puts that mark back
    // for the next session.
    if (fSavedResFile != -1) UseResFile(std::exchange(fSavedResFile, short(-1)));
}

// --- Settings and format

PMPrintSettings CPrinter::GetPrintSettings() {
    // True only if this call opened the session. Within DoPrint, which has one open already, it is
    // false and the session survives the call.
    bool opened = !fSessionOpen && OpenPrintMgr(false);
    OSStatus error = kPMNoError;
    if (fPrintSettings) {
        if (fSessionOpen) error = PMSessionValidatePrintSettings(fPrintContext, fPrintSettings, nullptr);
        // Closing comes before FailOSErr, since a failure leaves the method at once and would skip
        // it.
        if (opened) ClosePrintMgr();
        FailOSErr(error);
        return fPrintSettings;
    }
    error = PMCreatePrintSettings(&fPrintSettings);
    if (error == kPMNoError && !fPrintSettings) error = memFullErr;
    if (error == kPMNoError && fSessionOpen) error = PMSessionDefaultPrintSettings(fPrintContext, fPrintSettings);
    // Half-made settings are released and the field goes back to null, so the next call tries
    // again from the start.
    if (error != kPMNoError && fPrintSettings) PMRelease(std::exchange(fPrintSettings, nullptr));
    if (opened) ClosePrintMgr();
    // Unlike a failed validation above, a failed creation is shown to the user and answered with
    // null, so callers must test the result.
    if (error != kPMNoError && InteractionAllowed(true)) ErrorAlert(error, nullptr);
    return fPrintSettings;
}

PMPageFormat CPrinter::GetPageFormat() {
    bool opened = !fSessionOpen && OpenPrintMgr(false);
    OSStatus error = kPMNoError;
    // Follows the same course as GetPrintSettings: a stored format fails on a validation error, a
    // new one yields null.
    if (fPageFormat) {
        if (fSessionOpen) error = PMSessionValidatePageFormat(fPrintContext, fPageFormat, nullptr);
        if (opened) ClosePrintMgr();
        FailOSErr(error);
        return fPageFormat;
    }
    error = PMCreatePageFormat(&fPageFormat);
    if (error == kPMNoError && !fPageFormat) error = memFullErr;
    if (error == kPMNoError && fSessionOpen) error = PMSessionDefaultPageFormat(fPrintContext, fPageFormat);
    if (error != kPMNoError && fPageFormat) PMRelease(std::exchange(fPageFormat, nullptr));
    if (opened) ClosePrintMgr();
    if (error != kPMNoError && InteractionAllowed(true)) ErrorAlert(error, nullptr);
    return fPageFormat;
}

void CPrinter::GetPageInfo(Rect* paper, Rect* page, short* hRes, short* vRes) {
    PMPageFormat format = GetPageFormat();
    // Without a format a fixed page 538 points wide and 781 high stands in, at 72 dots per inch.
    // The paper's top and left are negative because the page's corner is the origin.
    if (!format) {
        *paper = Rect{-30, -28, 811, 566};
        *page = Rect{0, 0, 781, 538};
        *hRes = *vRes = 72;
        return;
    }
    PMRect paperRect{}, pageRect{};
    PMResolution resolution{72, 72};
    PMGetAdjustedPaperRect(format, &paperRect);
    PMGetAdjustedPageRect(format, &pageRect);
    PMGetResolution(format, &resolution);
    // Rect lists top, left, bottom, right; the cast drops fractions of a point.
    auto toRect = [](const PMRect& r) {
        return Rect{short(r.top), short(r.left), short(r.bottom), short(r.right)};
    };
    *paper = toRect(paperRect);
    *page = toRect(pageRect);
    *hRes = short(resolution.hRes);
    *vRes = short(resolution.vRes);
}

void CPrinter::AdjustedPageSize(short* width, short* height) {
    Rect paper, page;
    short hRes, vRes;
    GetPageInfo(&paper, &page, &hRes, &vRes);
    *width = short(page.right - page.left);
    *height = short(page.bottom - page.top);
}

// --- Dialogs

bool CPrinter::DoPageSetup() {
    Boolean accepted = false;
    if (OpenPrintMgr(false)) {
        OSStatus error = kPMNoError;
        if (PMPageFormat format = GetPageFormat())
            error = PMSessionPageSetupDialog(fPrintContext, format, &accepted);
        ClosePrintMgr();
        FailOSErr(error);
        // A new format may change the page size, so the old strips are dropped and the next print
        // paginates again.
        if (accepted) ResetPagination();
    }
    return accepted;
}

void CPrinter::DoPrint() {
    fPrintConfirmed = false;
    if (OpenPrintMgr(false)) {
        PMPrintSettings settings = GetPrintSettings();
        PMPageFormat format = GetPageFormat();
        if (settings && format) {
            OSStatus error = kPMNoError;
            if (InteractionAllowed(false)) {
                Boolean accepted = false;
                error = PMSessionPrintDialog(fPrintContext, settings, format, &accepted);
                fPrintConfirmed = accepted;
            } else {
                // No dialog will fill these in, so one copy of pages 1 to 9999 is set here; the
                // cap below brings the end down to 999.
                PMSetFirstPage(settings, 1, false);
                PMSetLastPage(settings, kAllPagesLast, false);
                PMSetCopies(settings, 1, false);
                fPrintConfirmed = true;
            }
            if (error != kPMNoError) {
                ClosePrintMgr();
                Fail(error);
            }
        }
    }
    // PrintPageRange opens and closes sessions of its own, so the dialog's must be gone by then.
    ClosePrintMgr();
    if (!fPrintConfirmed) return;
    ShowWatchCursor();
    UInt32 first = 1, last = 1;
    PMGetFirstPage(fPrintSettings, &first);
    PMGetLastPage(fPrintSettings, &last);
    last = std::min(last, kMostPages);
    // A range typed backwards, such as 7 to 3, prints as 3 to 7.
    if (first > last) std::swap(first, last);
    PrintPageRange(ClampToShort(first), ClampToShort(last));
}

// --- Pagination

bool CPrinter::HavePagination() {
    return fStripWidths->GetNumItems() > 0 && fStripHeights->GetNumItems() > 0;
}

void CPrinter::ResetPagination() {
    fStripWidths->DisposeAll();
    fStripHeights->DisposeAll();
}

void CPrinter::SetStrips(short rows, short columns) {
    ResetPagination();
    short width, height;
    AdjustedPageSize(&width, &height);
    // SetStrips(2, 3) on a page of 538 by 781 gives three columns of 538 and two rows of 781, six
    // pages in all.
    if (columns > 0) fStripWidths->InsertValue(1, width, columns);
    if (rows > 0) fStripHeights->InsertValue(1, height, rows);
}

void CPrinter::SetHorizPageBreak(short strip, long position) {
    SetPageBreak(fStripWidths, strip, position);
}

void CPrinter::SetVertPageBreak(short strip, long position) {
    SetPageBreak(fStripHeights, strip, position);
}

void CPrinter::SetPageBreak(CRunArray* strips, short strip, long position) {
    // A break is stored as a size, its position less the strips before it: with widths 500 and
    // 500, a break of strip 2 at 900 makes it 400 wide. Later strips keep their sizes and so
    // shift; set breaks in ascending order.
    long before = strip > 1 ? strips->SumRange(1, std::min<long>(strip - 1, strips->GetNumItems())) : 0;
    SetStripSize(strips, strip, short(position - before));
}

void CPrinter::SetAllStripWidths(short width) {
    for (long strip = 1; strip <= fStripWidths->GetNumItems(); ++strip) fStripWidths->SetValue(strip, width);
}

void CPrinter::SetStripWidth(short strip, short width) {
    SetStripSize(fStripWidths, strip, width);
}

void CPrinter::SetAllStripHeights(short height) {
    for (long strip = 1; strip <= fStripHeights->GetNumItems(); ++strip) fStripHeights->SetValue(strip, height);
}

void CPrinter::SetStripHeight(short strip, short height) {
    SetStripSize(fStripHeights, strip, height);
}

// A strip past the end is added after the last one: the arrays have no gaps.
void CPrinter::SetStripSize(CRunArray* strips, short strip, short size) {
    if (strip < 1) return;
    long count = strips->GetNumItems();
    if (strip <= count)
        strips->SetValue(strip, size);
    else
        strips->InsertValue(count + 1, size, 1);
}

void CPrinter::GetStripCount(short* rows, short* columns) {
    *rows = fStripHeights ? short(fStripHeights->GetNumItems()) : 0;
    *columns = fStripWidths ? short(fStripWidths->GetNumItems()) : 0;
}

void CPrinter::PageNumToStrips(short page, short* row, short* column) {
    short rows, columns;
    GetStripCount(&rows, &columns);
    // With 3 rows and 2 columns, page 5 going down is column 2, row 2; going across it is row 3,
    // column 1.
    if (fPrintDirection == kPrintDownColumns) {
        // At least 1, so that a document without strips does not divide by zero.
        rows = std::max<short>(rows, 1);
        *column = short((page - 1) / rows + 1);
        *row = short((page - 1) % rows + 1);
    } else {
        columns = std::max<short>(columns, 1);
        *row = short((page - 1) / columns + 1);
        *column = short((page - 1) % columns + 1);
    }
}

void CPrinter::GetPageStart(short page, LongPt* start) {
    short row, column;
    PageNumToStrips(page, &row, &column);
    // The strips before this one add up to its start: after a first column of 500, column 2 starts
    // at 500.
    start->h = column > 1 ? fStripWidths->SumRange(1, column - 1) : 0;
    start->v = row > 1 ? fStripHeights->SumRange(1, row - 1) : 0;
}

void CPrinter::GetPageArea(short page, LongRect* area) {
    short row, column;
    PageNumToStrips(page, &row, &column);
    LongPt start;
    GetPageStart(page, &start);
    area->left = start.h;
    area->top = start.v;
    area->right = start.h + fStripWidths->GetValue(column);
    area->bottom = start.v + fStripHeights->GetValue(row);
}

// --- Printing

void CPrinter::PrintPageRange(short first, short last) {
    // Makes sure both exist before they are used directly below. It stands outside the try because
    // DonePrinting must not run when AboutToPrint has not been called.
    if (!GetPrintSettings() || !GetPageFormat()) return;
    try {
        // The document gets pointers and may narrow or move the range.
        fDocument->AboutToPrint(&first, &last);
        if (OpenPrintMgr(false)) {
            Boolean formatChanged = false, settingsChanged = false;
            PMSessionValidatePageFormat(fPrintContext, fPageFormat, &formatChanged);
            PMSessionValidatePrintSettings(fPrintContext, fPrintSettings, &settingsChanged);
            if (formatChanged && settingsChanged) ResetPagination();
            ClosePrintMgr();
        }
        if (!HavePagination()) fDocument->Paginate();
        // Asked again because Paginate may leave no strips; then nothing is printed.
        if (HavePagination()) PrintPages(first, last);
    } catch (...) {
        // Ends the broken-off job before the document is told that printing is over.
        ClosePrintMgr();
        fDocument->DonePrinting();
        throw;
    }
    fDocument->DonePrinting();
}

void CPrinter::PrintPages(short first, short last) {
    if (!OpenPrintMgr(false)) return;
    PMSetFirstPage(fPrintSettings, 1, false);
    // The job holds just the wanted pages, numbered from 1: for pages 3 to 7 it is told 1 to 5,
    // while the loop below does the choosing. An empty range gives 0 rather than a negative count.
    PMSetLastPage(fPrintSettings, UInt32(std::max(last - first + 1, 0)), false);
    if (PMSessionBeginDocument(fPrintContext, fPrintSettings, fPageFormat) == kPMNoError) {
        fDocumentBegun = true;
        // After an error or a cancel the remaining pages are passed over without drawing.
        for (short page = first; page <= last; ++page)
            if (PMSessionError(fPrintContext) == kPMNoError) PrintOnePage(page);
        // Cleared before the document ends, so that ClosePrintMgr neither marks the job cancelled
        // nor ends it twice.
        fDocumentBegun = false;
        PMSessionEndDocument(fPrintContext);
    }
    // The error lives in the session, so it is read before the session is released.
    OSStatus error = PMSessionError(fPrintContext);
    ClosePrintMgr();
    sPrintError = error;
    if (error != kPMNoError && error != kPMCancel) Fail(error);
}

// The page's port is current while the document draws it; the window's
// port comes back afterwards.
void CPrinter::PrintOnePage(short page) {
    if (PMSessionBeginPage(fPrintContext, fPageFormat, nullptr) != kPMNoError) return;
    // If drawing throws, this stays set and ClosePrintMgr ends the page.
    fPageBegun = true;
    CGrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    void* pagePort = nullptr;
    if (PMSessionGetGraphicsContext(fPrintContext, kPMGraphicsContextQuickDraw, &pagePort) == kPMNoError) {
        SetPort(static_cast<CGrafPtr>(pagePort));
        // Each port switch here is followed by this call; keep the two together, on the exception
        // path too.
        CView::ForceNextPrepare();
        try {
            fDocument->PrintPageOfDoc(page);
        } catch (...) {
            // The window's port must be back before the exception travels on, because
            // ClosePrintMgr then ends the page whose port was current.
            SetPort(savedPort);
            CView::ForceNextPrepare();
            throw;
        }
        SetPort(savedPort);
        CView::ForceNextPrepare();
    }
    fPageBegun = false;
    PMSessionEndPage(fPrintContext);
}
