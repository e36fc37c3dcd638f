// The order of names in HFS Plus catalogs: UTF-16 compared unit by unit after
// case folding, with the format's own folding table.
#pragma once

#include "base/MacTypes.h"

// Compares two UTF-16 names in HFS Plus catalog order: -1 when str1 sorts
// first, 0 when they are equal, 1 when str2 sorts first. Each unit is folded
// first (HFSPlusFoldCase); units that fold to 0 are skipped, so the joiners and
// direction marks are ignored. Names are expected in decomposed form, as HFS
// Plus stores them: precomposed letters are not folded.
SInt32 FastUnicodeCompare(const UniChar* str1, UniCharCount length1, const UniChar* str2,
                          UniCharCount length2);

// The unit that a UTF-16 unit is compared as: its lower-case form where the
// format folds it, 0 for an ignored unit, 0xFFFF for U+0000 (so that it sorts
// after every other unit), else the unit itself.
UniChar HFSPlusFoldCase(UniChar unit);
