// String comparison of the Text Utilities: the Mac Roman order in which HFS
// catalogs keep their names.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>

// Compares two length-prefixed Mac Roman strings: -1 when str1 sorts first,
// 0 when they are equal under the options, 1 when str2 sorts first.
//
// The order is the one of HFS catalogs, which compare with case ignored and
// diacritics significant: letters sort alphabetically with each accented form
// right after its base letter, punctuation before letters, and a string that
// is the start of another sorts first.
// With caseSensitive, strings equal but for case are told apart at the first
// character whose case differs (upper case first). Without diacSensitive, an
// accented letter counts as its base letter.
short RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive);

// The same over text with explicit lengths.
short RelText(const UInt8* text1, size_t length1, const UInt8* text2, size_t length2, bool caseSensitive,
              bool diacSensitive);
