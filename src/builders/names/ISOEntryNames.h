// The identifiers that one directory's records and its subdirectories' path
// table records carry, for the hierarchy the build flags name: the ISO final
// names, the Joliet identifiers (made unique among siblings) or, with naming
// 2, the Mac final names (also made unique). Computed for the whole
// directory at once, so that a name is the same wherever it is written.
#pragma once

#include "src/builders/names/ISOFinalNames.h"

#include <vector>

class CISODir;

// Length-prefixed identifiers of entries 1..count, at index - 1.
std::vector<MacFinalName> GetEntryFinalNames(CISODir& dir, short flags);
