// Pictures compared with their goldens by ImageMagick's `compare`, pixel by
// pixel. Header only, so that the tests of any folder can use it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace golden {

inline bool HaveCompare() {
    return std::system("compare -version >/dev/null 2>&1") == 0;
}

struct Comparison {
    std::string differingPixels; // what `compare -metric AE` printed
    int status = -1;
};

// Compares picture with the golden at goldenPath; fuzz (such as "2%") lets
// pixels that close count as equal. The paths are the tests' own.
inline Comparison Compare(const std::filesystem::path& goldenPath, const std::filesystem::path& picture,
                          const std::string& fuzz = {}) {
    std::string command = "compare -metric AE ";
    if (!fuzz.empty()) command += "-fuzz " + fuzz + " ";
    command += "'" + goldenPath.string() + "' '" + picture.string() + "' null: 2>&1";
    Comparison result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[128] = {};
    size_t got = fread(buffer, 1, sizeof buffer - 1, pipe);
    result.status = pclose(pipe);
    result.differingPixels.assign(buffer, got);
    return result;
}

} // namespace golden
