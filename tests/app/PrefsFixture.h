// Preferences in a private configuration folder: each case starts with no
// named values and no preferences file, and has the bundle's resources open
// (the file's name is one of them). Helpers write and read the preferences
// file's resources directly and the named values of the program's domain.
#pragma once

#include "tests/support/ScratchFolderTest.h"

#include "base/MacMemory.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFNumber.h"
#include "corefoundation/CFPreferences.h"
#include "files/Files.h"
#include "resources/Resources.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UResource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

class PrefsTest : public ScratchFolderTest {
protected:
    PrefsTest() : ScratchFolderTest("prefs") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        const char* old = getenv("XDG_CONFIG_HOME");
        fHadConfig = old != nullptr;
        fOldConfig = old ? old : "";
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
    }

    void TearDown() override {
        if (fResources > 0)
            CloseResFile(fResources);
        if (fHadConfig)
            setenv("XDG_CONFIG_HOME", fOldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ScratchFolderTest::TearDown();
    }

    std::string PrefsFolder() const { return Path("config/Kavor"); }
    std::string PrefsFile() const { return PrefsFolder() + "/Kavor Preferences"; }

    // Replaces a resource of the preferences file, making the file first.
    void WriteResource(ResType type, short id, const std::vector<UInt8>& bytes) {
        StCurrentResFile saved;
        CFRelease(CFPreferencesCopyFolderURL(true));
        CResFile file;
        file.Specify(TFSSpec(PrefsFile().c_str()));
        if (!file.ExistsOnDisk() || !file.HasResFork())
            file.CreateNew('ZAv3', 'pref');
        file.Open(fsRdWrPerm);
        Handle h = nullptr;
        ASSERT_EQ(PtrToHand(bytes.data(), &h, long(bytes.size())), noErr);
        ASSERT_EQ(UResource::SaveResource(h, type, id), noErr);
        file.Update();
        file.DoClose(true);
    }

    // The resource's bytes; found tells whether it is there at all.
    std::vector<UInt8> ReadResource(ResType type, short id, bool* found = nullptr) {
        StCurrentResFile saved;
        CResFile file;
        file.Specify(TFSSpec(PrefsFile().c_str()));
        file.Open(fsRdPerm);
        std::vector<UInt8> bytes;
        Handle h = Get1Resource(type, id);
        if (h) {
            bytes.assign(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + GetHandleSize(h));
            ReleaseResource(h);
        }
        if (found)
            *found = h != nullptr;
        file.DoClose(false);
        return bytes;
    }

    static void Store(const char* key, CFPropertyListRef value) {
        CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFPreferencesSetAppValue(name, value, kCFPreferencesCurrentApplication);
        CFRelease(name);
        if (value)
            CFRelease(value);
    }
    static void StoreNumber(const char* key, SInt64 number) {
        Store(key, CFNumberCreate(nullptr, kCFNumberSInt64Type, &number));
    }
    static void StoreText(const char* key, const char* text) {
        Store(key, CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
    }
    // The stored value, owned by the caller; null when there is none.
    static CFPropertyListRef Stored(const char* key) {
        CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
        CFPropertyListRef value = CFPreferencesCopyAppValue(name, kCFPreferencesCurrentApplication);
        CFRelease(name);
        return value;
    }
    // The stored number; -999999 when the value is missing or not a number.
    static SInt64 StoredNumber(const char* key) {
        CFPropertyListRef value = Stored(key);
        SInt64 number = -999999;
        if (CFGetTypeID(value) == CFNumberGetTypeID())
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
        if (value)
            CFRelease(value);
        return number;
    }

    // Runs the reader of the preferences folder that the end-to-end run uses
    // too; its report.
    std::string RunPrefReader(int expectedStatus = 0) const {
        return Run(std::string("python3 '") + kavortest::SourceDir() + "/tests/app/pref_reader.py' '" + PrefsFolder() + "'",
                   expectedStatus);
    }

    short fResources = 0;
    bool fHadConfig = false;
    std::string fOldConfig;
};
