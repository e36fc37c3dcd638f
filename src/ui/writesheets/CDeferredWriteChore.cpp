#include "src/ui/writesheets/CDeferredWriteChore.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

CDeferredWriteChore::CDeferredWriteChore(Writer* writer, const tWriteOptions& options)
    : fWriter(writer), fOptions(options) {}
void CDeferredWriteChore::Perform(long*) { LException::Throw(paramErr); }
