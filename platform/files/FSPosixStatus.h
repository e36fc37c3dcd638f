// The File Manager's status for a failed POSIX call.
#pragma once

#include "base/MacTypes.h"

// The status that stands for errno value err.
OSErr FSStatusFromErrno(int err);
