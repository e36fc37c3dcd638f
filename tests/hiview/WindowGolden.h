// A window's picture against its golden in tests/hiview/golden; with
// KAVOR_KEEP_PICTURES set the picture is also left in /tmp to be looked at.
#pragma once

#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/HIView.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline void ExpectWindowLooksLike(WindowRef window, const char* name) {
    HIViewRender(HIViewGetRoot(window));
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    if (getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(picture, std::filesystem::path("/tmp") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    std::string goldenPath = std::string(KAVOR_SOURCE_DIR "/tests/hiview/golden/") + name;
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    golden::Comparison result = golden::Compare(goldenPath, picture, "2%");
    std::filesystem::remove(picture);
    EXPECT_EQ(result.status, 0) << name << ": " << result.differingPixels;
}
