// A private scratch folder per test, with the temporary, data and config
// folders of the Folder Manager pointed into it.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

class FileTest : public ScratchFolderTest {
protected:
    FileTest() : ScratchFolderTest("kavor-file-objects") {}

    void SetUp() override;
    void TearDown() override;

    TFSSpec Spec(const std::string& name = std::string()) const;
    void MakeFolder(const std::string& name) const;
    // The file's blocks on disk, in bytes.
    long long Allocated(const std::string& name) const;

    std::vector<std::pair<std::string, std::string>> fSavedEnvironment;
};

std::string Text(const TCFString& string);
