// The words of a kavorctl command line as Apple-event values: four-character
// codes, and parameters written KEY=PREFIX:VALUE.
#pragma once

#include "appleevents/AEDataModel.h"

#include <string>

class KavorctlValue {
public:
    // One to four characters, padded with spaces ("no" is 'no  ').
    static bool ParseCode(const std::string& text, FourCharCode& code);
    // KEY=PREFIX:VALUE, the prefix one of enum, type, furl, text, long,
    // bool. A furl's path is made absolute. On failure `error` says why.
    static bool ParseParameter(const std::string& word, AEKeyword& key, AEDesc* value, std::string& error);
    // The value alone, typed by one of the prefixes above.
    static bool MakeValue(const std::string& prefix, const std::string& text, AEDesc* value, std::string& error);
};
