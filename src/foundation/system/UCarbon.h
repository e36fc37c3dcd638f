// Questions about the running system, asked once and remembered, and the
// frameworks the program loads at run time.
#pragma once

#include "base/MacTypes.h"
#include "carbon/windows/WindowRefs.h"
#include "corefoundation/CFBundle.h"
#include "files/Files.h"

class UCarbon {
public:
    // Gestalt 'sysv' at least 0x1000.
    static bool RunningOnX();
    // Gestalt 'menu' with bit 1 set.
    static bool HasAquaMenus();

    // The pattern origin of drawing: no system framework provides it here,
    // so drawing keeps its own origin.
    static bool InitQDPatternOrigin();
    static void CallQDSetPatternOrigin(Point origin);

    // The bundle of the folder the file record names; the result of making
    // its FSRef. bundle is null on failure.
    static OSErr CreateBundleFromFSSpec(const FSSpec* spec, CFBundleRef* bundle);

    // The file of the main bundle's resources folder with that name (in the
    // application's text encoding); fnfErr when there is no main bundle, the
    // name does not convert or the file does not exist.
    static OSErr GetResourceFSRef(ConstStr255Param name, FSRef& ref);
    // The same as a file record; fnfErr on any failure.
    static OSErr GetResourceFSSpec(ConstStr255Param name, FSSpec& spec);

    // The version number of the bundle at the path, from its Info.plist.
    // Raises paramErr when the bundle has no version and 'nilP' when there is
    // no bundle there; answers 0.
    static OSStatus GetBundleVersion(const char* path, unsigned long* version);
    // The main bundle's version number.
    static UInt32 GetApplicationVersion();

    // Lets pending window updates be carried out: an event check on the main
    // thread, waited for. The window is not used.
    static void UpdateNibWindow(WindowRef window);
};
