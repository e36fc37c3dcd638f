// A private scratch folder per test and small helpers around it.
#pragma once

#include "files/Files.h"
#include "files/FilesTesting.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name = std::string()) const;
    FSRef Ref(const std::string& name = std::string()) const;
    void WriteFile(const std::string& name, const std::string& content) const;
    std::string ReadFile(const std::string& name) const;
    bool Exists(const std::string& name) const;

    std::string fRoot;
};

std::vector<UniChar> Units(const std::string& ascii);
std::string NameOf(const HFSUniStr255& name);
// Runs python3 with the script and arguments; its standard output.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status = nullptr);
// Runs a shell command line made only of the test's own fixed text.
std::string RunCommand(const std::string& command, int* status = nullptr);
