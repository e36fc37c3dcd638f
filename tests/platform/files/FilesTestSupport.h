// A private scratch folder per test and small helpers around it.
#pragma once

#include "files/Files.h"
#include "files/FilesTesting.h"

#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

class ScratchFolder : public ScratchFolderTest {
protected:
    ScratchFolder() : ScratchFolderTest("kavor-files-test") {}

    FSRef Ref(const std::string& name = std::string()) const;
};

std::vector<UniChar> Units(const std::string& ascii);
std::string NameOf(const HFSUniStr255& name);
// Runs python3 with the script and arguments; its standard output.
std::string RunPython(const std::string& script, const std::vector<std::string>& args, int* status = nullptr);
