// The filter and the longest name for renaming a node of a data disc in
// place, by the disc's naming: long names take anything but a colon, ISO
// names d-characters (the volume, folders) or file names, with DOS
// characters under naming 1.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/hiview/inline/SInlineParams.h"

class CISOBuilder;

// Reads the node at index of the directory; a failure is thrown.
void SetupInlineEditISOParams(CISOBuilder* builder, UInt32 dirID, long index, SInlineParams& params);
// The params take a new filter, which the edit's attachment will own.
void SetupInlineEditISOParams(CISOBuilder* builder, const tISO9660Node& node, SInlineParams& params);
