// The disc as the disc-label application reads it: tab-separated lines of
// 8-bit text, a header, the disc, then one line per track.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CDisc;
class TFSSpec;

class UMura {
public:
    // A new handle the caller owns; a null disc raises 'nilP'.
    static Handle GetDescription(CDisc* disc);
    // Hands the disc to the label program the preferences name: its
    // description goes into a file of its own whose path is the program's
    // first argument; file (a label file or the label folder), when given,
    // is the second; the usage goes along in the program's environment.
    // Without a named program a plain message says so and nothing runs
    // (false); a program that cannot be started throws its error.
    static bool LaunchMura(TFSSpec* file, long usage, CDisc* disc);
    // The preference that names the label program: a desktop entry or a
    // command line.
    static TCFString GetLabelApplication();
    static void SetLabelApplication(const TCFString& application);
    // A chosen file as the preference names it: a desktop entry's path as it
    // is, a program's path as one quoted word of a command line.
    static TCFString QuoteProgramPath(const TCFString& path);
    // The disc of the front document, for the hand-off: the program's
    // document layer names where it comes from; none without it.
    static CDisc* GetCurrentDisc();
    static void SetCurrentDiscSource(CDisc* (*source)());
    // The description, written out; the file's path.
    static TFSSpec WriteDescriptionFile(CDisc* disc);

private:
    static CDisc* (*sCurrentDisc)();
};
