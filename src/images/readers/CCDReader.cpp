/*
 * Passes block reads on to the current recorder and turns its failures into exceptions. The block
 * size goes along with each read, so a change of size needs no separate call to the drive.
 */
#include "src/images/readers/CCDReader.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/recording/CRecorder.h"

CCDReader::CCDReader(bool throughRecorder, long blockSize) {
    fBlockSize = fPreferredBlockSize = blockSize;
    if (throughRecorder && gRecorder) gRecorder->SelectBlockSize(short(blockSize));
}

void CCDReader::SetBlocksize(long size) {
    if (!SupportsBlocksize(size)) LException::Throw(paramErr);
    // Keeping both sizes equal lets CReader::ReadBlocks ask for a whole run in one call instead of
    // block by block.
    fBlockSize = fPreferredBlockSize = size;
}

bool CCDReader::SupportsBlocksize(long size) {
    return size == 2048 || size == 2056;
}

void CCDReader::ReadPreferred(long block, long count, char* buffer) {
    if (!gRecorder || gRecorder->ReadBlocks(block, count, buffer, short(fBlockSize)) != noErr)
        LException::Throw(ioErr);
}
