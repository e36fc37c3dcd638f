// The user's choices for one write, carried from the document through the
// write thread to the disc. Cleared to zeros before it is filled; copied as
// a whole where a write is deferred.
#pragma once

#include "base/MacTypes.h"

class CProgressIndicator;

struct tWriteOptions {
    static constexpr long kOptionBlockSize = 70;

    // Where progress, status texts and the speed timer go; may be null.
    CProgressIndicator* pane;
    Boolean verify;
    // Show the disc-written dialog and its messages.
    Boolean interactive;
    // In: the after-write option is 2. Out: the final answer was 3.
    Boolean afterWriteResult;
    Boolean drivelessWrite;
    Boolean severalCopies;
    Boolean noDiscAtOnceNote;
    // Carried along for the document and the recorders; the disc reads none.
    UInt8 firstOptionBlock[kOptionBlockSize];
    Boolean optionBlockFlag;
    UInt8 secondOptionBlock[kOptionBlockSize];
    Boolean eraseFirst;
    UInt8 eraseKind;
    Boolean documentFlags[2];
    UInt8 furtherByte;
    SInt32 afterWriteOption;
};
