// A bundle in a temporary folder whose Resources/windows/ holds window
// descriptions, copied from tests/fixtures/windows/ or written by the test,
// so that nib references can be made from it without touching the
// program's own bundle.
#pragma once

#include "carbon/nib/IBCarbonRuntime.h"
#include "corefoundation/CFURL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

// Owns one temporary folder and the CFBundle opened on it, from construction to destruction. A
// test first puts a description in place with AddFixture or Write and then passes the same name to
// Open.
class NibTestBundle {
public:
    NibTestBundle() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kavor-nib-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so it needs a writable buffer with its own
        // terminating zero.
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        // ADD_FAILURE records the failure without returning; the ASSERT_ macros return and cannot
        // be used in a constructor.
        if (!mkdtemp(folder.data())) ADD_FAILURE() << "no temporary folder";
        fFolder = folder.data();
        std::filesystem::create_directories(WindowsFolder());
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(fFolder.c_str()), CFIndex(fFolder.size()), true);
        fBundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
        EXPECT_NE(fBundle, nullptr);
    }

    ~NibTestBundle() {
        if (fBundle) CFRelease(fBundle);
        // The overload with an error code reports a failed removal there instead of throwing, and
        // an exception leaving a destructor would end the whole test run.
        std::error_code ignored;
        std::filesystem::remove_all(fFolder, ignored);
    }

    // A copy would release the same bundle and delete the same folder a second time.
    NibTestBundle(const NibTestBundle&) = delete;
    NibTestBundle& operator=(const NibTestBundle&) = delete;

    static std::string FixturePath(const std::string& relative) {
        return kavortest::SourceDir() + "/tests/fixtures/windows/" + relative;
    }

    // tests/fixtures/windows/<relative> as the nib <name>; answers the path
    // the loader reads.
    std::string AddFixture(const std::string& relative, const std::string& name) {
        // Without overwrite_existing, copy_file throws when the name is already taken, so a test
        // could not replace a nib.
        std::filesystem::copy_file(FixturePath(relative), PathOf(name),
                                   std::filesystem::copy_options::overwrite_existing);
        return PathOf(name);
    }

    std::string Write(const std::string& name, const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << text;
        return PathOf(name);
    }

    std::string PathOf(const std::string& name) const { return WindowsFolder() + "/" + name + ".xml"; }

    // On success the caller owns the reference and gives it back with DisposeNibReference.
    OSStatus Open(const std::string& name, IBNibRef* ref) const {
        CFStringRef string = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
        OSStatus status = CreateNibReferenceWithCFBundle(fBundle, string, ref);
        CFRelease(string);
        return status;
    }

private:
    std::string WindowsFolder() const { return fFolder + "/Resources/windows"; }

    std::string fFolder;
    CFBundleRef fBundle = nullptr;
};

// CreateWindowFromNib with a window name given as UTF-8.
inline OSStatus CreateWindowFromNibNamed(IBNibRef ref, const std::string& name, WindowRef* window) {
    CFStringRef string = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    OSStatus status = CreateWindowFromNib(ref, string, window);
    CFRelease(string);
    return status;
}
