// The disc as the disc-label application reads it: tab-separated lines of
// 8-bit text, a header, the disc, then one line per track.
#pragma once

#include "base/MacTypes.h"

class CDisc;

class UMura {
public:
    // A new handle the caller owns; a null disc raises 'nilP'.
    static Handle GetDescription(CDisc* disc);
};
