/*
 * Points the temporary, data and config variables into the scratch folder fRoot, so lookups that
 * follow them stay inside the test's own tree. SetUp keeps the old values in fSavedEnvironment,
 * and TearDown puts them back.
 */
#include "FileTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

void FileTest::SetUp() {
    ScratchFolderTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* name : {"TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        const char* value = getenv(name);
        // An unset variable is stored as an empty string, which TearDown takes as the sign to
        // unset it.
        fSavedEnvironment.emplace_back(name, value ? value : "");
    }
    setenv("TMPDIR", fRoot.c_str(), 1);
    setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
}

void FileTest::TearDown() {
    for (auto& [name, value] : fSavedEnvironment)
        value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
    ScratchFolderTest::TearDown();
}

TFSSpec FileTest::Spec(const std::string& name) const {
    return TFSSpec(Path(name).c_str());
}

void FileTest::MakeFolder(const std::string& name) const {
    mkdir(Path(name).c_str(), 0755);
}

long long FileTest::Allocated(const std::string& name) const {
    struct stat st;
    // st_blocks counts 512-byte units whatever the file system's block size; -1 means stat failed.
    return stat(Path(name).c_str(), &st) == 0 ? (long long)st.st_blocks * 512 : -1;
}

std::string Text(const TCFString& string) {
    char buffer[4096];
    return string.UTF8(sizeof buffer - 1, buffer);
}
