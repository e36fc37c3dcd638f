// URLs reach the desktop's opener as one argument, untouched by any shell.
#include "files/LaunchServices.h"

#include "base/MacErrors.h"
#include "corefoundation/CFString.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Puts a recording stand-in for the opener first on PATH.
class LaunchURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = fs::temp_directory_path() / ("kavor-launch-" + std::to_string(::getpid()));
        fs::create_directories(fFolder);
        fLog = fFolder / "args";
        std::ofstream script(fFolder / "xdg-open");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << fLog.string() << ".tmp'\n"
               << "mv '" << fLog.string() << ".tmp' '" << fLog.string() << "'\n";
        script.close();
        fs::permissions(fFolder / "xdg-open", fs::perms::owner_all);
        fOldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (fFolder.string() + ":" + fOldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", fOldPath.c_str(), 1);
        fs::remove_all(fFolder);
    }

    OSStatus Open(const char* text) {
        CFStringRef string = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithString(nullptr, string, nullptr);
        CFRelease(string);
        if (!url) return paramErr;
        OSStatus status = LSOpenCFURLRef(url, nullptr);
        CFRelease(url);
        return status;
    }

    std::string WaitForArguments() {
        for (int i = 0; i < 2000 && !fs::exists(fLog); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(fLog);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    fs::path fFolder;
    fs::path fLog;
    std::string fOldPath;
};

TEST_F(LaunchURLTest, TheURLArrivesAsOneArgumentWithItsShellCharacters) {
    const char* url = "https://example.org/help?a=1&b=$(touch%20x);c";
    ASSERT_EQ(Open(url), noErr);
    EXPECT_EQ(WaitForArguments(), std::string(url) + "\n");
    EXPECT_FALSE(fs::exists(fFolder / "x"));
}

TEST_F(LaunchURLTest, ATextWithoutSchemeNeverReachesTheOpener) {
    for (const char* text : {"-e", "--help", "no-scheme"})
        EXPECT_EQ(Open(text), paramErr) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(fLog));
}

} // namespace
