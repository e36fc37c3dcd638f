// One difference that a comparison found: what kind it is, the error number
// that goes with it, the item the row names and the fork it is about.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/files/TFSSpec.h"

struct tMismatch {
    // The kinds of difference; the row text of a kind is the item of the
    // same number in the mismatch table's string list.
    enum : SInt32 {
        kFirstUnreadable = 1,
        kSecondUnreadable = 2,
        kFirstUnopenable = 3,
        kSecondUnopenable = 4,
        kFirstRefused = 5,
        kSecondRefused = 6,
        kFileOnlyInFirst = 7,
        kFileOnlyInSecond = 8,
        kFolderOnlyInFirst = 9,
        kFolderOnlyInSecond = 10,
        kLengthsDiffer = 11,
        kContentsDiffer = 12,
    };
    enum : SInt32 { kWholeItem = 0, kDataFork = 1, kResourceFork = 2 };

    SInt32 code = 0;
    SInt16 number = 0;
    TFSSpec item;
    SInt32 fork = kWholeItem;
};
