// The records behind the print session's opaque handles, shared by the files
// of the printing room.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/printing/Printing.h"

#include <cairo.h>

#include <cstdio>
#include <string>

struct OpaquePMPrintSettings {
    UInt32 firstPage = 1;
    UInt32 lastPage = kPMPrintAllPages;
    UInt32 copies = 1;
    std::string outputPath;
};

// The one paper this platform prints on: A4 with a margin of 28 x 30 points.
struct OpaquePMPageFormat {
    PMRect paper = {-30, -28, 811, 566};
    PMRect page = {0, 0, 781, 538};
    PMResolution resolution = {72, 72};
};

// One job: pages go to a PDF in a temporary file beside the target.
struct PrintJob {
    std::string target;
    std::string temporary;
    cairo_surface_t* pdf = nullptr;
    // The temporary file the PDF surface writes into.
    std::FILE* file = nullptr;
    // The job's pages: those begun within first..last (counted from 1) are
    // written; others are drawn nowhere.
    UInt32 firstPage = 1;
    UInt32 lastPage = kPMPrintAllPages;
    UInt32 pagesBegun = 0;
    // A copy: the caller may release its format while the job runs.
    OpaquePMPageFormat format;
    // The page being drawn: its port and the surface under it.
    CGrafPtr pagePort = nullptr;
    bool pageWritten = false;
};

struct OpaquePMPrintSession {
    OSStatus error = kPMNoError;
    PrintJob* job = nullptr;
};

namespace printing {

// Whether the handle is a live object of that kind.
bool IsSession(PMPrintSession session);
bool IsSettings(PMPrintSettings settings);
bool IsFormat(PMPageFormat format);
// Records a failing call's status as the session's error; answers it.
OSStatus Note(PMPrintSession session, OSStatus status);
// Ends the job: with keep, the PDF replaces the target; otherwise it goes.
OSStatus FinishJob(PMPrintSession session, bool keep);

// A QuickDraw port over a PDF page: (0, 0) at the page's top-left, clipped
// to the page, one point a pixel. written false: a port whose drawing goes
// nowhere.
CGrafPtr NewPagePort(cairo_surface_t* pdf, const OpaquePMPageFormat& format, bool written);
void DisposePagePort(CGrafPtr port);

// A presenter that shows the page-setup and print dialogs to a user answers
// them in place of the interaction policy, as the policy would (0, or -128
// for a cancel). Null puts the policy back.
struct DialogPresenter {
    OSStatus (*pageSetup)();
    OSStatus (*print)(PrintChoices& choices);
};
void SetDialogPresenter(const DialogPresenter* presenter);

} // namespace printing
