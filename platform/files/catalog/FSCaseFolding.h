// Name comparison of case-insensitive volumes: names match when their
// canonical decompositions fold to the same case.
#pragma once

#include <string>

class FSCaseFolding {
public:
    // Both names are POSIX bytes (decoded as the File Manager decodes them).
    static bool SameName(const std::string& a, const std::string& b);
};
