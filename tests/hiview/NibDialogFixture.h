// Nib dialogs in tests: the test windows of tests/fixtures/windows/good/
// NibDialogs.xml installed in the program's bundle as the nib "NibDialogTest",
// a desktop and a root director, the bundle's resources open for the
// alerts, and a scripted user whose alerts are noted.
#pragma once

#include "tests/framework/PaneFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "corefoundation/CFBundle.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "tests/support/AlertRecorder.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace nibtest {

inline const char* const kNib = "NibDialogTest";

// The bundle's Resources/windows/ folder.
inline std::filesystem::path BundleWindows() {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    UInt8 path[4096] = {};
    if (url) {
        CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
        CFRelease(url);
    }
    return std::filesystem::path(reinterpret_cast<const char*>(path)) / "windows";
}

// Other test processes may be reading the nib at the same time: it is
// replaced whole, never written in place.
inline void InstallNib(const std::filesystem::path& source, const std::string& name) {
    std::filesystem::path folder = BundleWindows();
    std::filesystem::create_directories(folder);
    std::filesystem::path temporary = folder / (name + "." + std::to_string(getpid()) + ".tmp");
    std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(temporary, folder / (name + ".xml"));
}

inline void InstallTestNib() {
    InstallNib(kavortest::SourceDir() + "/tests/fixtures/windows/good/NibDialogs.xml", kNib);
}

class NibDialogTest : public panes::PanesTest {
protected:
    void SetUp() override {
        PanesTest::SetUp();
        InstallTestNib();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
    }
    void TearDown() override {
        PanesTest::TearDown();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
    }

    // A director of the window of the test nib, owned by the root director;
    // a failure to build is the test's failure.
    template <class D = CNibDialogDirector> D* Make(const char* windowName) {
        auto* director = new D;
        try {
            director->INibDialogDirector(TCFString(kNib), TCFString(windowName), fRoot.get());
        } catch (const LException& e) {
            ADD_FAILURE() << windowName << ": " << e.GetErrorCode();
            delete director;
            return nullptr;
        }
        return director;
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
};

} // namespace nibtest
