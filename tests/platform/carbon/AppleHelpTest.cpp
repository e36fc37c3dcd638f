// A help book in a bundle of the test's own: without a display its page's
// path is printed; on a desktop (a presenter is listening) the page reaches
// the desktop's default web browser, here a recording stand-in in the test's
// own XDG folders. No path leads out of the book.
#include "carbon/help/AppleHelp.h"

#include "base/MacErrors.h"
#include "carbon/windows/PresenterObserver.h"
#include "files/CFURLFileRefs.h"
#include "files/LaunchServices.h"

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

// What a desktop presenter is to the model: here only its presence counts.
class SilentPresenter : public PresenterObserver {
public:
    void WindowShown(WindowRef) override {}
    void WindowHidden(WindowRef) override {}
    void WindowMoved(WindowRef) override {}
    void WindowResized(WindowRef) override {}
    void WindowRetitled(WindowRef) override {}
    void WindowDisposed(WindowRef) override {}
    void WindowAreaDrawn(WindowRef, const Rect&) override {}
    void LoopPassing() override {}
    void InputWanted() override {}
    void MenuBarChanged() override {}
    void Beeped() override {}
};

class AppleHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFolder = fs::temp_directory_path() / ("kavor-help-" + std::to_string(::getpid()));
        fs::create_directories(fFolder / "Book.app/Resources/Guide/more");
        std::ofstream(fFolder / "Book.app/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>CFBundleHelpBookFolder</key><string>Guide</string>\n"
               "<key>CFBundleHelpBookName</key><string>Test Guide</string>\n</dict>\n</plist>\n";
        std::ofstream(fFolder / "Book.app/Resources/Guide/index.html") << "<html><body>start</body></html>\n";
        std::ofstream(fFolder / "Book.app/Resources/Guide/more/page.html") << "<html><body>more</body></html>\n";
        std::ofstream(fFolder / "secret.html") << "outside\n";
        fIndex = fs::canonical(fFolder / "Book.app/Resources/Guide/index.html");
        ASSERT_EQ(Register(fFolder / "Book.app"), noErr);
    }
    void TearDown() override {
        carbon_internal::SetPresenterObserver(nullptr);
        for (const auto& [name, value] : fSaved)
            value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(fFolder);
    }

    static OSStatus Register(const fs::path& bundle) {
        FSRef ref{};
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(bundle.c_str()), &ref, nullptr) != noErr) return fnfErr;
        return AHRegisterHelpBook(&ref);
    }

    static OSStatus GoTo(const char* book, const char* page, const char* anchor = nullptr) {
        CFStringRef name = CFStringCreateWithCString(nullptr, book, kCFStringEncodingUTF8);
        CFStringRef path = page ? CFStringCreateWithCString(nullptr, page, kCFStringEncodingUTF8) : nullptr;
        CFStringRef mark = anchor ? CFStringCreateWithCString(nullptr, anchor, kCFStringEncodingUTF8) : nullptr;
        OSStatus status = AHGotoPage(name, path, mark);
        for (CFStringRef s : {name, path, mark})
            if (s) CFRelease(s);
        return status;
    }

    // The desktop's default program for web pages and for HTML files is the
    // recording stand-in.
    void MakeDesktopWithBrowser() {
        fs::create_directories(fFolder / "data/applications");
        fs::create_directories(fFolder / "config");
        fLog = fFolder / "args";
        std::ofstream script(fFolder / "browser");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << fLog.string() << ".tmp'\n"
               << "mv '" << fLog.string() << ".tmp' '" << fLog.string() << "'\n";
        script.close();
        fs::permissions(fFolder / "browser", fs::perms::owner_all);
        std::ofstream(fFolder / "data/applications/kavor-help-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Browser\nExec=" << (fFolder / "browser").string()
            << " %u\nMimeType=text/html;x-scheme-handler/file;\n";
        std::ofstream(fFolder / "config/mimeapps.list")
            << "[Default Applications]\ntext/html=kavor-help-browser.desktop\n"
            << "x-scheme-handler/file=kavor-help-browser.desktop\n";
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            const char* value = std::getenv(name);
            fSaved.emplace_back(name, value ? value : "");
        }
        setenv("XDG_DATA_HOME", (fFolder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fFolder / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (fFolder / "none").c_str(), 1);
        carbon_internal::SetPresenterObserver(&fPresenter);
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
    fs::path fIndex;
    fs::path fLog;
    SilentPresenter fPresenter;
    std::vector<std::pair<std::string, std::string>> fSaved;
};

TEST_F(AppleHelpTest, WithoutADisplayTheStartPagesPathIsPrinted) {
    testing::internal::CaptureStderr();
    OSStatus status = GoTo("Test Guide", nullptr);
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, noErr);
    EXPECT_EQ(printed, "Help: " + fIndex.string() + "\n");
}

TEST_F(AppleHelpTest, OnADesktopThePageReachesTheBrowserAsAFileAddress) {
    MakeDesktopWithBrowser();
    ASSERT_EQ(GoTo("Test Guide", "more/page.html", "erase"), noErr);
    fs::path page = fs::canonical(fFolder / "Book.app/Resources/Guide/more/page.html");
    EXPECT_EQ(WaitForArguments(), "file://" + page.string() + "#erase\n");
}

// Every refusal leaves the browser alone and prints nothing.
TEST_F(AppleHelpTest, PagesOutsideTheBookAndBooksNobodyRegisteredAreRefused) {
    MakeDesktopWithBrowser();
    const std::string outside = (fFolder / "secret.html").string();
    struct Case {
        const char* book;
        const char* page;
        OSStatus status;
    };
    for (const Case& c : {Case{"Test Guide", "../../../secret.html", paramErr},
                          Case{"Test Guide", outside.c_str(), paramErr},
                          Case{"Test Guide", "missing.html", kAHInternalErr},
                          Case{"Test Guide", "more", kAHInternalErr},
                          Case{"Other Guide", nullptr, kAHInternalErrBookNotRegistered}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(GoTo(c.book, c.page), c.status) << (c.page ? c.page : "(start)");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(fLog));
}

TEST_F(AppleHelpTest, AFolderWithoutABookIsNoHelpBook) {
    fs::create_directories(fFolder / "Plain.app/Resources");
    std::ofstream(fFolder / "Plain.app/Info.plist") << "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict/></plist>\n";
    EXPECT_EQ(Register(fFolder / "Plain.app"), fnfErr);
    EXPECT_EQ(AHRegisterHelpBook(nullptr), paramErr);
}

} // namespace
