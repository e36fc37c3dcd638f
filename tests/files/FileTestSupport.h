// A private scratch folder per test, with the temporary, data and config
// folders of the Folder Manager pointed into it.
#pragma once

#include "src/foundation/TFSSpec.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

class FileTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name = std::string()) const;
    TFSSpec Spec(const std::string& name = std::string()) const;
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void MakeFolder(const std::string& name) const;
    // The file's blocks on disk, in bytes.
    long long Allocated(const std::string& name) const;

    std::string fRoot;
    std::vector<std::pair<std::string, std::string>> fSavedEnvironment;
};

std::string Text(const TCFString& string);
std::string RunCommand(const std::string& command, int* status = nullptr);
