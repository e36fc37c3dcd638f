// The Process Manager's list of applications. The applications this program
// can know of are its own copies: this process and the others that run the
// same executable for the same user with the same settings folder (and so
// share its converted items). Other processes are no applications here.
#pragma once

#include "carbon/processes/FrontProcess.h"

#include <string>
#include <sys/types.h>

// From {0, kNoProcess} the first application, then the one after PSN;
// procNotFound (-600) after the last.
OSErr GetNextProcess(ProcessSerialNumber* PSN);

namespace carbon_internal {
// Whether the process is another copy of this program, as above.
bool IsCopyOfThisProgram(pid_t pid);
// The settings folder of a process's environment, as KavorConfigFolder
// answers it for this one; empty when its environment cannot be read.
std::string ConfigFolderOf(pid_t pid);
} // namespace carbon_internal
