/*
 * Scales done against total: 50 of 200 on a scale of 1000 stores 250.
 */
#include "src/media/pipeline/CMediaConverterProgressHandler.h"

OSStatus CMediaConverterProgressHandler::ProgressChanged(SInt64 done, SInt64 total) {
    fValue.store(total > 0 ? SInt32(done * fScale / total) : 0, std::memory_order_relaxed);
    return 0;
}
