// A private scratch folder per test, removed afterwards, with small helpers
// for writing, reading and probing files in it. Header-only so that every test
// executable can use it without a library of test code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

// Runs a shell command line made only of the test's own fixed text; its
// standard output.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

class ScratchFolderTest : public ::testing::Test {
protected:
    explicit ScratchFolderTest(const char* prefix) : fPrefix(prefix) {}

    void SetUp() override {
        const char* tmp = getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/" + fPrefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        char real[4096];
        ASSERT_NE(realpath(pattern.c_str(), real), nullptr);
        fRoot = real;
    }

    void TearDown() override {
        if (!fRoot.empty()) RunCommand("chmod -R u+rwx '" + fRoot + "' && rm -rf '" + fRoot + "'");
    }

    // Runs an outside tool; its output and error text, expecting the status.
    std::string Run(const std::string& command, int expectedStatus = 0) const {
        int status = -1;
        std::string out = RunCommand(command + " 2>&1", &status);
        EXPECT_EQ(status, expectedStatus) << command << "\n" << out;
        return out;
    }

    std::string Path(const std::string& name = std::string()) const {
        return name.empty() ? fRoot : fRoot + "/" + name;
    }

    void WriteFile(const std::string& name, const std::string& content) const {
        std::ofstream out(Path(name), std::ios::binary);
        out << content;
    }

    std::string ReadFile(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    bool Exists(const std::string& name) const {
        struct stat st;
        return lstat(Path(name).c_str(), &st) == 0;
    }

    std::string fRoot;

private:
    std::string fPrefix;
};
