// Opening a data fork straight from an FSSpec.
#pragma once

#include "files/Files.h"

// Opens the file's data fork. For reading, the file is opened where it was
// last seen and looked up afterwards with the open file's own stat: one look
// at the disk serves the lookup, the open and a catalog read of the fork's
// item that follows within the caller's FSTreePass.
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum);
