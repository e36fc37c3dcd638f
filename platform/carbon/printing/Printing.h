// The Carbon Printing Manager's session calls. A print session holds one job
// at a time; its pages are written as pages of a PDF file, each page's
// QuickDraw port drawing straight onto the PDF page with Cairo.
//
// Nobody is asked in a headless run: the page-setup and print dialogs are
// answered by the interaction policy (a page range and the PDF file to write);
// a refusal ends as the user's cancel (kPMCancel). The file appears only when
// the job ends without error: pages go to a temporary file beside the target,
// renamed over it at the end.
//
// Paper is A4 in points (594 x 841) with a page of 538 x 781 at (28, 30) on it;
// both come back relative to the page's top-left, so the paper's origin is
// negative. The resolution is 72 x 72.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "corefoundation/CFBase.h"

#include <string>

using PMPrintSession = struct OpaquePMPrintSession*;
using PMPrintSettings = struct OpaquePMPrintSettings*;
using PMPageFormat = struct OpaquePMPageFormat*;
// The job in progress of a session: this platform keeps the job inside the
// session, so the context is the session.
using PMPrintContext = PMPrintSession;
using PMObject = const void*;

struct PMRect {
    double top;
    double left;
    double bottom;
    double right;
};

struct PMResolution {
    double hRes;
    double vRes;
};

enum : OSStatus {
    kPMNoError = 0,
    kPMGeneralError = -30870,
    kPMInvalidParameter = -50,
    kPMOutOfScope = -30871,
    kPMNotImplemented = -30873,
    kPMInvalidPrintSession = -30876,
    kPMInvalidPrintSettings = -30878,
    kPMInvalidPageFormat = -30879,
    kPMCancel = 128,
};

// PMSetFirstPage / PMSetLastPage: no page limit.
inline constexpr UInt32 kPMPrintAllPages = 0xFFFFFFFF;

OSStatus PMCreateSession(PMPrintSession* session);
// Releases a session, print settings or page format. A session with a job
// still open ends it without writing the file.
OSStatus PMRelease(PMObject object);

OSStatus PMCreatePrintSettings(PMPrintSettings* settings);
OSStatus PMCreatePageFormat(PMPageFormat* format);
OSStatus PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
OSStatus PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
// Brings the object in line with the session's printer; changed (may be
// null) says whether that changed anything.
OSStatus PMSessionValidatePrintSettings(PMPrintSession session, PMPrintSettings settings, Boolean* changed);
OSStatus PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format, Boolean* changed);

// Both relative to the page's top-left corner, in points.
OSStatus PMGetAdjustedPaperRect(PMPageFormat format, PMRect* paper);
OSStatus PMGetAdjustedPageRect(PMPageFormat format, PMRect* page);
OSStatus PMGetResolution(PMPageFormat format, PMResolution* resolution);

OSStatus PMGetFirstPage(PMPrintSettings settings, UInt32* first);
OSStatus PMGetLastPage(PMPrintSettings settings, UInt32* last);
OSStatus PMSetFirstPage(PMPrintSettings settings, UInt32 first, Boolean lock);
OSStatus PMSetLastPage(PMPrintSettings settings, UInt32 last, Boolean lock);
OSStatus PMGetCopies(PMPrintSettings settings, UInt32* copies);
OSStatus PMSetCopies(PMPrintSettings settings, UInt32 copies, Boolean lock);
// Where the job's PDF goes (UTF-8 path); empty until a print dialog or a
// caller names it.
OSStatus PMSetOutputPath(PMPrintSettings settings, const std::string& path);
std::string PMGetOutputPath(PMPrintSettings settings);

// accepted: whether the user confirmed. The print dialog takes the page
// range and the file from the answer.
OSStatus PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, Boolean* accepted);
OSStatus PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                              Boolean* accepted);

// Opens the job: the settings' output path must be set. The settings' first
// and last page say which pages the job counts; each page the program
// begins within that count is written.
OSStatus PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
// Finishes the PDF and moves it into place; after an error or a cancel the
// temporary file goes and the target is left as it was.
OSStatus PMSessionEndDocument(PMPrintSession session);
// pageFrame null: the format's page.
OSStatus PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const PMRect* pageFrame);
OSStatus PMSessionEndPage(PMPrintSession session);
// The kind of graphics context asked for; QuickDraw is the only one.
inline const CFStringRef kPMGraphicsContextQuickDraw = nullptr;
// The QuickDraw port (a CGrafPtr) of the page that is begun: its coordinates
// are the page rectangle's, (0, 0) at the page's top-left, one point a pixel.
// kPMOutOfScope between pages.
OSStatus PMSessionGetGraphicsContext(PMPrintSession session, CFStringRef graphicsContext, void** context);

// The session's pending error; a failing call sets it, and so may a caller.
OSStatus PMSessionError(PMPrintSession session);
OSStatus PMSessionSetError(PMPrintSession session, OSStatus error);
