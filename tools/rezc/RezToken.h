// One token of a resource source.
#pragma once

#include <cstdint>
#include <string>

struct RezToken {
    enum Kind { kEnd, kWord, kNumber, kText, kCode, kOpen, kClose };

    Kind kind = kEnd;
    // The word, or the UTF-8 content of a text ("...") or code ('...') with
    // its escapes resolved.
    std::string text;
    std::int64_t number = 0;
    int line = 0;
};
