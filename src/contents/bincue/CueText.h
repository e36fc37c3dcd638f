// Character tests shared by the cue sheet's parsers: the sheet's blanks and
// its keywords, which compare without regard to case.
#pragma once

namespace cue_text {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether text begins with word (given in capitals), without regard to case.
inline bool HasWordPrefix(const char* text, const char* word) {
    for (; *word; ++text, ++word)
        if (Upper(*text) != *word) return false;
    return true;
}

} // namespace cue_text
