// The bundle's compiled resource file, open as the application's for the
// length of a test.
#pragma once

#include "base/MacErrors.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

class BundleResourceFile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fRefNum), noErr);
    }
    void TearDown() override {
        if (fRefNum > 0)
            CloseResFile(fRefNum);
    }

    short fRefNum = -1;
};
