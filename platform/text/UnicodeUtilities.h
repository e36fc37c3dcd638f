// Unicode utilities: the default collation used to put names in the order the
// Finder shows them.
#pragma once

#include "base/MacTypes.h"

using UCCollateOptions = UInt32;

enum : UCCollateOptions {
    kUCCollateComposeInsensitiveMask = 1u << 1,
    kUCCollateWidthInsensitiveMask = 1u << 2,
    kUCCollateCaseInsensitiveMask = 1u << 3,
    kUCCollateDiacritInsensitiveMask = 1u << 4,
    kUCCollatePunctuationSignificantMask = 1u << 15,
    kUCCollateDigitsOverrideMask = 1u << 16,
    kUCCollateDigitsAsNumberMask = 1u << 17,
    kUCCollateStandardOptions = kUCCollateComposeInsensitiveMask | kUCCollateWidthInsensitiveMask,
};

// Compares two UTF-16 texts under the default (root) collation with the given
// options. Either output may be null.
//
// *equivalent is true when the texts compare equal under the options.
// *order is 0 when equivalent; otherwise its sign says which text sorts first
// (negative: text1) and its magnitude how strong the difference is:
//   ±2  the texts differ in their letters, digits, punctuation or accents;
//   ±1  they differ only in case, width or other variant forms that the options
//       leave significant, or (without kUCCollateComposeInsensitiveMask) only in
//       how accented letters are composed.
//
// Options: without kUCCollatePunctuationSignificantMask, spaces and punctuation
// are ignored. Digits compare as numbers ("Track 2" before "Track 10") when
// both kUCCollateDigitsOverrideMask and kUCCollateDigitsAsNumberMask are set.
// Case-insensitive comparison also ignores width.
//
// Returns noErr, paramErr (-50) for a null text with a non-zero length or a
// text longer than 2^31-1 units, or memFullErr (-108).
OSStatus UCCompareTextDefault(UCCollateOptions options, const UniChar* text1, UniCharCount len1,
                              const UniChar* text2, UniCharCount len2, Boolean* equivalent, SInt32* order);
