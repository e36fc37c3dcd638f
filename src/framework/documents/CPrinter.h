// A document's printer: it keeps the print settings and the page format, runs
// the page-setup and print dialogs, cuts the document's printable area into
// strips of page size (columns of pages across, rows of pages down), numbers
// the pages over those strips and prints a range of them through the
// document's printing hooks, which hand each page to the document's main
// pane.
//
// Page numbers, rows and columns count from 1. Strip sizes are in points.
#pragma once

#include "carbon/printing/Printing.h"
#include "src/foundation/graphics/LongPt.h"
#include "src/foundation/graphics/LongRect.h"

class CDocument;
class CRunArray;

// In which order the pages run over the strips.
enum tPrintDirection : long {
    kPrintAcrossRows = 0,  // across the columns of a row first
    kPrintDownColumns = 1, // down the rows of a column first
};

class CPrinter {
public:
    // Settings and format may be null (the defaults are made when they are
    // first needed); both are the printer's from now on. Given ones are
    // validated against the printer at once.
    CPrinter(CDocument* document, PMPrintSettings settings, PMPageFormat format);
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;

    // Validated; made with the defaults when there are none (null when that
    // failed).
    virtual PMPrintSettings GetPrintSettings();
    virtual PMPageFormat GetPageFormat();
    // Closes the session and disposes of the settings and the format.
    virtual ~CPrinter();

    // Opens a print session; false when none could be opened. The argument
    // is kept for callers that ask for a session with the printer's own
    // resources.
    virtual bool OpenPrintMgr(bool useResFile);
    // Ends an open page and job, then the session.
    virtual void ClosePrintMgr();
    // Paper and page in points relative to the page's top-left corner, and
    // the resolution in dots per inch.
    virtual void GetPageInfo(Rect* paper, Rect* page, short* hRes, short* vRes);
    // True when the user accepted; the pagination is then made anew.
    virtual bool DoPageSetup();
    virtual void SetPrintDir(tPrintDirection direction) { fPrintDirection = direction; }

    // --- Pagination
    virtual bool HavePagination();
    virtual void ResetPagination();
    // rows strips of the page's height, columns of its width.
    virtual void SetStrips(short rows, short columns);
    // Column strip ends at position (points from the left of the first).
    virtual void SetHorizPageBreak(short strip, long position);
    // Row strip ends at position (points from the top of the first).
    virtual void SetVertPageBreak(short strip, long position);
    virtual void SetAllStripWidths(short width);
    // A strip beyond the last is added as one more at that index.
    virtual void SetStripWidth(short strip, short width);
    virtual void SetAllStripHeights(short height);
    virtual void SetStripHeight(short strip, short height);
    virtual void GetStripCount(short* rows, short* columns);
    virtual void PageNumToStrips(short page, short* row, short* column);
    // The page's top-left in the document's printable area, in points.
    virtual void GetPageStart(short page, LongPt* start);
    virtual void GetPageArea(short page, LongRect* area);

    // --- Printing
    // The print dialog (or, when nobody may be asked, every page), then the
    // pages chosen.
    virtual void DoPrint();
    virtual void PrintPageRange(short first, short last);

    tPrintDirection GetPrintDir() const { return fPrintDirection; }
    // Whether validating the given settings and format changed them.
    bool ValidationChanged() const { return fValidationChanged; }
    bool PrintConfirmed() const { return fPrintConfirmed; }
    // The open session; null when none is open.
    PMPrintSession GetPrintSession() const { return fPrintContext; }

private:
    void ValidateGiven();
    // One job of the pages first..last; its error stays pending, and fails
    // unless it is the user's cancel.
    void PrintPages(short first, short last);
    void PrintOnePage(short page);
    void SetStripSize(CRunArray* strips, short strip, short size);
    void SetPageBreak(CRunArray* strips, short strip, long position);
    void AdjustedPageSize(short* width, short* height);

    PMPrintSettings fPrintSettings;
    PMPageFormat fPageFormat;
    PMPrintContext fPrintContext = nullptr;
    CDocument* fDocument;
    tPrintDirection fPrintDirection = kPrintDownColumns;
    bool fSessionOpen = false;
    bool fDocumentBegun = false;
    bool fPageBegun = false;
    bool fValidationChanged = false;
    short fSavedResFile = -1;
    bool fPrintConfirmed = false;
    CRunArray* fStripWidths;
    CRunArray* fStripHeights;
};

// The print error left by the last job (0 when it went well, kPMCancel when
// the user cancelled it).
OSStatus PrintError();
