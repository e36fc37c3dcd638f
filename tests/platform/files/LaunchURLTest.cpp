// Web pages reach the desktop's default handler as one argument, untouched
// by any shell; no other kind of address reaches any handler.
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
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A desktop of the test's own whose default handler for web pages is a
// recording stand-in: the folders GIO reads are the test's only.
class LaunchURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = fs::temp_directory_path() / ("kavor-launch-" + std::to_string(::getpid()));
        fs::create_directories(fFolder / "data/applications");
        fs::create_directories(fFolder / "config");
        fLog = fFolder / "args";
        std::ofstream script(fFolder / "browser");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << fLog.string() << ".tmp'\n"
               << "mv '" << fLog.string() << ".tmp' '" << fLog.string() << "'\n";
        script.close();
        fs::permissions(fFolder / "browser", fs::perms::owner_all);
        std::ofstream entry(fFolder / "data/applications/kavor-test-browser.desktop");
        entry << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << (fFolder / "browser").string()
              << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
        entry.close();
        std::ofstream defaults(fFolder / "config/mimeapps.list");
        defaults << "[Default Applications]\nx-scheme-handler/http=kavor-test-browser.desktop\n"
                 << "x-scheme-handler/https=kavor-test-browser.desktop\n";
        defaults.close();
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
            const char* value = std::getenv(name);
            fSaved.emplace_back(name, value ? value : "");
        }
        setenv("XDG_DATA_HOME", (fFolder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fFolder / "config").c_str(), 1);
        setenv("XDG_DATA_DIRS", (fFolder / "none").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (fFolder / "none").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : fSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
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
    std::vector<std::pair<std::string, std::string>> fSaved;
};

TEST_F(LaunchURLTest, TheURLArrivesAsOneArgumentWithItsShellCharacters) {
    const char* url = "https://example.org/help?a=1&b=$(touch%20x);c";
    ASSERT_EQ(Open(url), noErr);
    EXPECT_EQ(WaitForArguments(), std::string(url) + "\n");
    EXPECT_FALSE(fs::exists(fFolder / "x"));
}

TEST_F(LaunchURLTest, OnlyWebPagesReachTheHandler) {
    for (const char* text : {"-e", "--help", "no-scheme", "file:///etc/passwd", "ftp://example.org/",
                             "mailto:someone@example.org", "x-kavor:run"})
        EXPECT_EQ(Open(text), paramErr) << text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(fLog));
}

} // namespace
