// A string's whole text as UTF-8, for comparing and printing in tests.
#pragma once

#include "src/foundation/text/TCFString.h"

#include <string>
#include <vector>

inline std::string Utf8(const TCFString& text) {
    // At most three bytes for each UTF-16 unit, and the terminator.
    std::vector<char> out(size_t(text.Length()) * 3 + 1);
    text.UTF8(long(out.size()) - 1, out.data());
    return out.data();
}
