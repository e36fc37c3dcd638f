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
#include "tests/support/TestPaths.h"

inline void ExpectWindowLooksLike(WindowRef window, const char* name) {
    HIViewRender(HIViewGetRoot(window));
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/hiview/golden", name);
}
