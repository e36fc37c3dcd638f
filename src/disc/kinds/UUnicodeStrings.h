// Lists of Unicode strings kept as 'Uni#' resources: a 16-bit entry count,
// then each entry as a 16-bit character count and that many UTF-16 units,
// big-endian, unpadded.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"

#include <vector>

// The entry count of 'Uni#' id in the current resource chain; 0 when missing.
short GetUniCodeStringCount(short id);
// Entry n (from 1) of 'Uni#' id; empty when the list is missing or n is not
// within it. A list whose entries run past its end, or one longer than 255
// units, is refused with -50.
void GetUnicodeIndString(HFSUniStr255& out, short id, short n);
// Appends one entry to a list being built (the count is the caller's).
void AppendUnicodeString(std::vector<UInt8>& list, const HFSUniStr255& entry);
