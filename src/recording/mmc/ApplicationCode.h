// The host application code that every write parameters page carries: the
// disc sets it from the medium's own code before a write, the recorders
// put it into the page.
#pragma once

#include "base/MacTypes.h"

extern UInt8 gApplicationCode;
