#include "src/ui/writesheets/CDeferredWriteChore.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

CDeferredWriteChore::CDeferredWriteChore(Writer* writer, const tWriteOptions& options)
    : fWriter(writer), fOptions(options) {}

// The write is not deferred a second time: the flag goes before WriteCD
// sees the options.
void CDeferredWriteChore::Perform(long*) {
    bool asynchronous = fOptions.documentFlags[kAsynchronousFlag];
    fOptions.documentFlags[kAsynchronousFlag] = false;
    SInt32 result = 0;
    try {
        fWriter->WriteCD(&fOptions);
    } catch (const LException& e) {
        ErrorAlert(e);
        result = e.GetErrorCode();
    }
    if (asynchronous) fWriter->AsyncWriteEventDone(result);
}
