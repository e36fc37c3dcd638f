// Writing a disc tattoo: the checks that the current recorder offers it and
// holds a usable CD-R, a minimal audio disc first on a blank one, the
// picture's rings, the free radius range, and the rings handed to the
// recorder on a worker thread while a progress dialog shows the estimate.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CProgressIndicator;
class TFSSpec;

class UDiscTattoo {
public:
    // The tattoo command: the label chosen in the tattoo dialog, or with
    // Shift held any picture file the user chooses, is tattooed.
    static void TattooDisc();
    // Whether the recorder can tattoo its disc now; messages tell why not
    // when asked for. With acquire set, the device is taken while the check
    // waits for a disc, and acquired tells so.
    static bool CanTattooCurrentDisc(bool showMessages, bool acquire = false, bool* acquired = nullptr);
    // The whole tattoo of one picture file; the name goes into the progress
    // text. 0 when the tattoo was written; 1 when it was refused or declined
    // with why told; else the recorder's error.
    static SInt32 TattooDisc(const TFSSpec& picture, const TCFString& name);
    // Runs the worker and drives the progress; the worker's result.
    static SInt32 TattooDisc(UInt8* polar, const TCFString& name, CProgressIndicator* progress);
    // The worker's body: the range asked, the estimate published, the rings
    // written.
    static void TattooDisc(UInt8* polar, long* estimate);
    // One silent audio track, the disc closed.
    static void WriteMinimalDisc();

    // The written part of the rings for a range the recorder reported:
    // clamped to the picture's radii; false when nothing is left to write.
    static bool ClampRange(long& inner, long& outer);
};

// 0 and the disc status (0 blank, 1 incomplete, 2 complete, 3 other), or -1
// when the recorder did not answer.
short GetCurrentDiscStatus(unsigned char& status);
