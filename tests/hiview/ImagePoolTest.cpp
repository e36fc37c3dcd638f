// The image pool: shared images by name, the cache key against the folder
// that is read, misses that leave nothing behind, and names that would
// reach outside the bundle's resources.
#include "src/hiview/skin/UCGImagePool.h"

#include "corefoundation/CFBundle.h"
#include "corefoundation/CFURL.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include "tests/support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

// Two committed pictures of different sizes, so a test can tell which file
// an image came from.
const fs::path kSmall = kavortest::SourceDir() + "/resources/images/Z6Help.active.png";    // 24 x 24
const fs::path kLarge = kavortest::SourceDir() + "/resources/images/Z6Record.active.png";  // 48 x 48

fs::path BundleResources() {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    UInt8 path[4096] = {};
    if (url) {
        CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
        CFRelease(url);
    }
    return fs::path(reinterpret_cast<const char*>(path));
}

class ImagePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        UCGImagePool::Flush();
        fName = "pooltest-" + std::to_string(getpid());
        fFolder = BundleResources() / fName;
        fs::create_directories(fFolder);
    }
    void TearDown() override {
        UCGImagePool::Flush();
        fs::remove_all(fFolder);
    }

    // Puts a copy of source at the path under the test's own folder.
    void Put(const std::string& relative, const fs::path& source = kSmall) {
        fs::create_directories((fFolder / relative).parent_path());
        fs::copy_file(source, fFolder / relative, fs::copy_options::overwrite_existing);
    }
    TCFString Folder() const { return TCFString(fName.c_str()); }
    TCFString InFolder(const char* name) const { return TCFString((fName + "/" + name).c_str()); }

    std::string fName;
    fs::path fFolder;
};

size_t Width(const TCGImageRef& image) {
    return image.IsNull() ? 0 : CGImageGetWidth(image.Get());
}

TEST_F(ImagePoolTest, OneNameTwiceIsOneImageAndALetterCaseVariantIsAnotherEntry) {
    Put("Pic.png");
    TCGImageRef first = UCGImagePool::GetImage("Pic.png", Folder());
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(UCGImagePool::GetImage("Pic.png", Folder()), first);

    // Not served from the other spelling's entry: there is no such file yet.
    EXPECT_TRUE(UCGImagePool::GetImage("pic.png", Folder()).IsNull());
    Put("pic.png", kLarge);
    TCGImageRef variant = UCGImagePool::GetImage("pic.png", Folder());
    EXPECT_EQ(Width(variant), 48u);
    EXPECT_EQ(UCGImagePool::GetImage("Pic.png", Folder()), first);
}

TEST_F(ImagePoolTest, ANameWithItsFolderLoadsFromThatFolderUnderTheWholeName) {
    Put("Pic.png");
    TCGImageRef whole = UCGImagePool::GetImage(InFolder("Pic.png"));
    EXPECT_EQ(Width(whole), 24u);
    // The file alone with that folder makes the same key.
    EXPECT_EQ(UCGImagePool::GetImage("Pic.png", Folder()), whole);

    // The bundle's own pictures sit in the resources folder itself.
    EXPECT_EQ(Width(UCGImagePool::GetImage("Z6Record.active.png")), 48u);
}

TEST_F(ImagePoolTest, TheKeyKeepsTheCallersFolderWhileTheLoadUsesTheFolderInTheName) {
    Put("Pic.png");
    // Loaded from the name's own folder: the folder given does not exist.
    TCGImageRef image = UCGImagePool::GetImage(InFolder("Pic.png"), "nowhere");
    ASSERT_EQ(Width(image), 24u);
    // Cached under "nowhere/<folder>/Pic.png", a name that could not be
    // loaded by itself.
    EXPECT_EQ(UCGImagePool::GetImage(TCFString("nowhere/") + InFolder("Pic.png")), image);
    // Without the caller's folder it is another key, loaded anew.
    TCGImageRef plain = UCGImagePool::GetImage(InFolder("Pic.png"));
    EXPECT_EQ(Width(plain), 24u);
    EXPECT_NE(plain, image);
}

TEST_F(ImagePoolTest, AFailedLoadLeavesNoEntrySoTheFileLoadsOnceItIsThere) {
    struct Case {
        const char* what;
        const char* name;
        const char* content; // null: no file at first
    };
    const Case cases[] = {
        {"missing", "Late.png", nullptr},
        {"not a PNG", "Text.png", "not a picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.content) std::ofstream(fFolder / c.name) << c.content;
        EXPECT_TRUE(UCGImagePool::GetImage(c.name, Folder()).IsNull());
        Put(c.name, kLarge);
        EXPECT_EQ(Width(UCGImagePool::GetImage(c.name, Folder())), 48u);
    }
}

TEST_F(ImagePoolTest, FlushForgetsTheImagesButNotWhatTheirHoldersKeep) {
    Put("Pic.png");
    TCGImageRef held = UCGImagePool::GetImage("Pic.png", Folder());
    ASSERT_FALSE(held.IsNull());
    UCGImagePool::Flush();
    EXPECT_EQ(Width(held), 24u);
    TCGImageRef again = UCGImagePool::GetImage("Pic.png", Folder());
    EXPECT_EQ(Width(again), 24u);
    EXPECT_NE(again, held);
}

TEST_F(ImagePoolTest, NamesThatLeaveTheResourcesGiveNoImage) {
    Put("Pic.png");
    const std::string resources = BundleResources().filename().string();
    const std::string f = fName;
    struct Case {
        std::string name;
        std::string folder;
    };
    // Each names the test's picture, by a way around the resources folder.
    const Case cases[] = {
        {"/" + f + "/Pic.png", ""},
        {f + "/../" + f + "/Pic.png", ""},
        {"../" + resources + "/" + f + "/Pic.png", ""},
        {"Pic.png", "../" + resources + "/" + f},
        {"Pic.png", f + "/../" + f},
        {"Pic.png", "/" + f},
        {"Pic.png", fFolder.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in '" + c.folder + "'");
        EXPECT_TRUE(UCGImagePool::GetImage(c.name.c_str(), c.folder.c_str()).IsNull());
    }
    EXPECT_FALSE(UCGImagePool::GetImage("Pic.png", Folder()).IsNull());
}

} // namespace
