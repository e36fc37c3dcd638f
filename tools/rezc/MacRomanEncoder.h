// UTF-8 text of the sources to the Mac Roman bytes that resources hold.
#pragma once

#include <string>

class MacRomanEncoder {
public:
    // Composes the text (NFC) and converts it. False, with a description of
    // the first offending character in problem, when the text is not valid
    // UTF-8 or holds a character Mac Roman cannot express.
    static bool Encode(const std::string& utf8, std::string& macRoman, std::string& problem);
};
