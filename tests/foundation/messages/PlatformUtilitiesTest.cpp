// The application's file and bundle services, the eject key and the
// Appearance Manager's drawing state.
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/windows/WindowServerNotifications.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/graphics/UAppearance.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/system/UEjectKey.h"
#include "src/foundation/system/UEnvironment.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A bundle folder in a temporary place with the Info.plist given.
class TempBundle {
public:
    explicit TempBundle(const std::string& infoPlist) {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string, and fPath
        // takes it only once it holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "kavor-bundle-XXXXXX").string();
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
        fPath = pattern;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // plist is complete on disk before a test opens the bundle.
        std::ofstream(fPath + "/Info.plist") << infoPlist;
    }
    ~TempBundle() {
        // With an error code, remove_all reports file errors instead of throwing them; an
        // exception that left this destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(fPath, ignored);
    }
    const char* Path() const { return fPath.c_str(); }

private:
    std::string fPath;
};

// The entries go straight in front of the closing dict tag, so they must be complete key and value
// pairs, each ending its own line.
std::string Plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
           "</dict>\n</plist>\n";
}

TEST(BundleVersion, ReadFromInfoPlist) {
    TempBundle versioned(Plist("<key>CFBundleVersion</key><string>2.1.3b4</string>\n"));
    unsigned long version = 0;
    EXPECT_EQ(UCarbon::GetBundleVersion(versioned.Path(), &version), noErr);
    // 2.1.3b4 packs byte by byte as 02 for the major number, 13 for minor 1 and revision 3, 60 for
    // beta and 04 for the prerelease.
    EXPECT_EQ(version, 0x02136004ul);

    TempBundle unversioned(Plist("<key>CFBundleName</key><string>Kavor</string>\n"));
    // The lambda drops the returned code, so both failures have to be raised to be seen. A plist
    // without CFBundleVersion gives a different code from a path where no bundle exists.
    EXPECT_EQ(CodeOf([&] { UCarbon::GetBundleVersion(unversioned.Path(), &version); }), paramErr);
    EXPECT_EQ(CodeOf([&] { UCarbon::GetBundleVersion("/nonexistent/kavor/bundle", &version); }), SInt32('nilP'));
}

TEST(BundleVersion, BundleFromAFileRecord) {
    TempBundle folder(Plist("<key>CFBundleVersion</key><string>1.0</string>\n"));
    FSRef ref;
    FSSpec spec;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.Path()), &ref, nullptr), noErr);
    // An FSSpec cannot be made from a path directly, so the path becomes an FSRef first.
    // kFSCatInfoNone asks for no catalog fields, just the spec.
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr), noErr);
    CFBundleRef bundle = nullptr;
    ASSERT_EQ(UCarbon::CreateBundleFromFSSpec(&spec, &bundle), noErr);
    ASSERT_NE(bundle, nullptr);
    // A version without a stage letter counts as final, stage byte 80, so 1.0 packs as 01 00 80
    // 00.
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x01008000u);
    // The bundle came from a Create call, so the test owns the reference and has to release it.
    CFRelease(bundle);
}

TEST(BundleResources, FoundByFileNameInTheMainBundle) {
    FSRef ref;
    // Pascal string: the first byte is the length, 10 for Kavor.rsrc. The hex escape ends at the K
    // only because K is no hex digit; a name starting with A to F would be swallowed into the
    // length.
    EXPECT_EQ(UCarbon::GetResourceFSRef(reinterpret_cast<const unsigned char*>("\x0AKavor.rsrc"), ref), noErr);
    FSSpec spec;
    EXPECT_EQ(UCarbon::GetResourceFSSpec(reinterpret_cast<const unsigned char*>("\x0AKavor.rsrc"), spec), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "Kavor.rsrc");
    // A missing file comes back as a returned code from both calls and is not raised.
    EXPECT_EQ(UCarbon::GetResourceFSRef(reinterpret_cast<const unsigned char*>("\x0BMissing.png"), ref), fnfErr);
    EXPECT_EQ(UCarbon::GetResourceFSSpec(reinterpret_cast<const unsigned char*>("\x0BMissing.png"), spec), fnfErr);
}

TEST(ApplicationFile, IsTheRunningProgram) {
    FSSpec spec;
    ASSERT_EQ(GetAppFSSpec(&spec), noErr);
    // This is the file name of the test executable, so renaming that build target means changing
    // it here too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]), "test_messages");
}

TEST(EjectKey, EachPressIsSeenOnce) {
    UEjectKey::WasEjectKeyPressed(); // starts listening
    EXPECT_FALSE(UEjectKey::WasEjectKeyPressed());
    CGSPostSystemDefinedEvent(kCGSEjectKeySubtype);
    // The query consumes the press: the first one after the event answers true, the next one false
    // again.
    EXPECT_TRUE(UEjectKey::WasEjectKeyPressed());
    EXPECT_FALSE(UEjectKey::WasEjectKeyPressed());

    // Another system-defined key, and a record too short to hold a subtype.
    CGSPostSystemDefinedEvent(7);
    UInt8 shortRecord[60] = {};
    WriteBE32(shortRecord + kCGSEventTypeOffset, kCGSSystemDefinedEvent);
    WriteBE16(shortRecord + kCGSEventSubtypeOffset, kCGSEjectKeySubtype);
    CGSPostNotification(kCGSEventNotification, shortRecord, sizeof shortRecord);
    // One check covers both events above: neither the other subtype nor the short record may count
    // as a press.
    EXPECT_FALSE(UEjectKey::WasEjectKeyPressed());
    EXPECT_EQ(LoadCoreGraphics(), 0);
}

TEST(Appearance, DrawingStateNeedsAppearanceOneOne) {
    // The feature flag is shared by the whole process, so its value is kept here and put back in
    // the last line for the tests that follow.
    Boolean had = UEnvironment::HasFeature(kEnvAppearance110);
    UEnvironment::SetFeature(kEnvAppearance110, false);
    // Starts as a pointer that is not null, so the null check below shows that the failing call
    // cleared it.
    ThemeDrawingState state = reinterpret_cast<ThemeDrawingState>(1);
    EXPECT_EQ(UAppearance::GetThemeDrawingState(&state), UAppearance::kAppearanceMissing);
    EXPECT_EQ(state, nullptr);

    UEnvironment::SetFeature(kEnvAppearance110, true);
    ASSERT_EQ(UAppearance::GetThemeDrawingState(&state), noErr);
    EXPECT_EQ(UAppearance::SetThemeDrawingState(state, true), noErr);
    UEnvironment::SetFeature(kEnvAppearance110, had);
}

} // namespace
