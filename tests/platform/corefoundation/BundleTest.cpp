#include "CFTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

std::string Path(CFURLRef url) {
    CFHolder<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    return Text(path);
}

}  // namespace

TEST(CFBundle, MainBundleIsTheBuildTreeBundle) {
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, CFBundleGetMainBundle());
    CFHolder<CFURLRef> url(CFBundleCopyBundleURL(main));
    char expected[4096];
    ASSERT_NE(realpath((kavortest::BinaryDir() + "/bundle").c_str(), expected), nullptr);
    EXPECT_EQ(Path(url), expected);
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    CFHolder<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(main));
    EXPECT_EQ(Path(resources), std::string(expected) + "/Resources");
}

TEST(CFBundle, InfoPlistOfTheBuildTree) {
    CFBundleRef main = CFBundleGetMainBundle();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Text(CFBundleGetIdentifier(main)), "com.kavor.Kavor");
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(main, kCFBundleNameKey))), "Kavor");
    CFDictionaryRef info = CFBundleGetInfoDictionary(main);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(CFDictionaryGetValue(info, CFSTR("CFBundleShortVersionString")), nullptr);
    UInt32 type = 0, creator = 0;
    CFBundleGetPackageInfo(main, &type, &creator);
    EXPECT_EQ(type, UInt32('APPL'));
    EXPECT_EQ(creator, UInt32('ZAv3'));
    EXPECT_NE(CFBundleGetVersionNumber(main), 0u);
    CFHolder<CFURLRef> executable(CFBundleCopyExecutableURL(main));
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = 0;
    EXPECT_EQ(Path(executable), self);
}

class CFBundleFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/cfbundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        ASSERT_EQ(mkdir((folder_ + "/Resources").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((folder_ + "/Resources/English.lproj").c_str(), 0700), 0);
        Write("Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                            "<key>CFBundleIdentifier</key><string>com.example.Other</string>"
                            "<key>CFBundleVersion</key><string>2.1.3b7</string>"
                            "<key>CFBundleExecutable</key><string>other</string>"
                            "</dict></plist>");
        Write("Resources/Kavor.rsrc", "resources");
        Write("Resources/a.txt", "a");
        Write("Resources/b.txt", "b");
        Write("Resources/English.lproj/Localizable.strings", "strings");
        Write("other", "#!/bin/sh\n");
    }
    void TearDown() override {
        for (const char* name : {"Resources/English.lproj/Localizable.strings", "Resources/Kavor.rsrc",
                                 "Resources/a.txt", "Resources/b.txt", "Info.plist", "other"})
            unlink((folder_ + "/" + name).c_str());
        rmdir((folder_ + "/Resources/English.lproj").c_str());
        rmdir((folder_ + "/Resources").c_str());
        rmdir(folder_.c_str());
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream file(folder_ + "/" + name);
        file << text;
    }
    std::string folder_;
};

TEST_F(CFBundleFolder, OtherBundlesAndTheirResources) {
    CFHolder<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(folder_.c_str()), CFIndex(folder_.size()), true));
    CFHolder<CFBundleRef> bundle(CFBundleCreate(nullptr, url));
    ASSERT_NE(bundle.get(), nullptr);
    EXPECT_EQ(Text(CFBundleGetIdentifier(bundle)), "com.example.Other");
    EXPECT_EQ(CFBundleGetVersionNumber(bundle), 0x02136007u);
    CFHolder<CFURLRef> rsrc(CFBundleCopyResourceURL(bundle, CFSTR("Kavor"), CFSTR("rsrc"), nullptr));
    EXPECT_EQ(Path(rsrc), folder_ + "/Resources/Kavor.rsrc");
    CFHolder<CFURLRef> whole(CFBundleCopyResourceURL(bundle, CFSTR("Kavor.rsrc"), nullptr, nullptr));
    EXPECT_EQ(Path(whole), folder_ + "/Resources/Kavor.rsrc");
    CFHolder<CFURLRef> localized(CFBundleCopyResourceURL(bundle, CFSTR("Localizable"), CFSTR("strings"), nullptr));
    EXPECT_EQ(Path(localized), folder_ + "/Resources/English.lproj/Localizable.strings");
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("missing"), CFSTR("rsrc"), nullptr), nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("../Info"), CFSTR("plist"), nullptr), nullptr);
    CFHolder<CFArrayRef> texts(CFBundleCopyResourceURLsOfType(bundle, CFSTR("txt"), nullptr));
    ASSERT_EQ(CFArrayGetCount(texts), 2);
    CFHolder<CFStringRef> first(CFURLCopyLastPathComponent(static_cast<CFURLRef>(CFArrayGetValueAtIndex(texts, 0))));
    EXPECT_EQ(Text(first), "a.txt");
    CFHolder<CFURLRef> executable(CFBundleCopyExecutableURL(bundle));
    EXPECT_EQ(Path(executable), folder_ + "/other");

    CFHolder<CFURLRef> missing(CFURLCreateWithString(nullptr, CFSTR("file:///no/such/bundle/"), nullptr));
    EXPECT_EQ(CFBundleCreate(nullptr, missing), nullptr);
}
