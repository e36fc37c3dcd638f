#include "src/ui/writesheets/CQuitAppChore.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

void CQuitAppChore::Perform(long*) { LException::Throw(paramErr); }
