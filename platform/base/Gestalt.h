// Gestalt answers as one fixed platform: the same on every machine, so that
// no code path depends on where it runs.
#pragma once

#include "base/MacTypes.h"

OSErr Gestalt(OSType selector, SInt32* response);

enum : OSType {
    gestaltSystemVersion = 'sysv',
    gestaltSystemVersionMajor = 'sys1',
    gestaltSystemVersionMinor = 'sys2',
    gestaltSystemVersionBugFix = 'sys3',
    gestaltFSAttr = 'fs  ',
    gestaltDragMgrAttr = 'drag',
    gestaltSysArchitecture = 'sysa',
    gestaltThreadMgrAttr = 'thds',
    gestaltScriptMgrVersion = 'scri',
    gestaltScriptCount = 'scr#',
    gestaltAppearanceAttr = 'appr',
    gestaltCarbonVersion = 'cbon',
    gestaltMenuMgrAttr = 'menu',
    gestaltAppearanceVersion = 'apvr',
    gestaltWindowMgrAttr = 'wind',
    gestaltQuickTimeVersion = 'qtim',
};

// Bits of the file-system answer.
enum : SInt32 {
    gestaltFSSupports2TBVols = 5,
    gestaltHasHFSPlusAPIs = 12,
    gestaltFSSupportsHFSPlusVols = 17,
};
