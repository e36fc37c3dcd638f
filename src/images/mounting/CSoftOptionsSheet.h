// The sheet in which the user chooses a scratch partition's name, size,
// hard disk and file system.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CWindow;

class CSoftOptionsSheet {
public:
    static constexpr char kNibName[] = "Kavor";
    static constexpr char kWindowName[] = "SoftOptions";
    // Texts (STR# 8101): a disk's pop-up item, ^0 its name and ^1 its free
    // space.
    static constexpr short kMessages = 8101, kDiskItem = 90;
    // The format menu's texts, by format number.
    static constexpr short kFormatNames = 7500;

    // Shows the choices given; true with the user's choices for OK, false
    // for Cancel (and when nobody can answer).
    static bool RunSoftOptionsSheet(TCFString& name, short* volume, long* sizeMiB, unsigned long* format,
                                    CWindow* parent);
};

// The name as a volume may carry it: a leading "." becomes a bullet, every
// ":" a space.
TCFString CleanVolName(const TCFString& name);
