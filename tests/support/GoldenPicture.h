// Pictures compared with their goldens by ImageMagick's `compare`, pixel by
// pixel. Header only, so that the tests of any folder can use it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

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

// Compares picture with the golden of that name in goldenFolder, allowing
// up to maxDiffering pixels beyond the fuzz, then removes the picture. With
// KAVOR_KEEP_PICTURES set the picture is first copied, under the golden's
// name, into the folder it names (or /tmp when it names none). Without
// ImageMagick the test is skipped.
inline void ExpectMatches(const std::filesystem::path& picture, const std::string& goldenFolder,
                          const std::string& name, long maxDiffering = 0, const std::string& fuzz = "2%") {
    if (const char* keep = getenv("KAVOR_KEEP_PICTURES")) {
        std::filesystem::path folder = std::filesystem::is_directory(keep) ? keep : "/tmp";
        std::filesystem::copy_file(picture, folder / name, std::filesystem::copy_options::overwrite_existing);
    }
    if (!HaveCompare()) {
        std::filesystem::remove(picture);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::filesystem::path goldenPath = std::filesystem::path(goldenFolder) / name;
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    Comparison result = Compare(goldenPath, picture, fuzz);
    std::filesystem::remove(picture);
    EXPECT_TRUE(result.status == 0 ||
                (result.status == 1 << 8 && std::strtod(result.differingPixels.c_str(), nullptr) <= maxDiffering))
        << name << ": " << result.differingPixels;
}

} // namespace golden
