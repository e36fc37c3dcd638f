// TFSSpec: its two forms, normalisation, URLs and paths, the 31-byte cut and
// the rules of its cached directory reference.
#include "FileTestSupport.h"

#include "files/FilesTesting.h"
#include "src/foundation/core/LException.h"
#include "tests/support/FailureCode.h"

#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using TFSSpecTest = FileTest;

std::string PascalText(const unsigned char* p) {
    return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
}

TEST_F(TFSSpecTest, AFolderIsKeptInTheFolderForm) {
    MakeFolder("Pictures");
    TFSSpec folder = Spec("Pictures");
    FSSpec classic = folder.GetFSSpec();
    EXPECT_EQ(folder.GetFileType(), OSType('fold'));
    EXPECT_EQ(Text(folder.GetName()), "Pictures");
    EXPECT_GE(folder.GetNodeID(), 16u);
    EXPECT_TRUE(folder.IsFolder());
    EXPECT_FALSE(folder.IsVolume());
    // (volume, its own id, empty name) is the same reference.
    TFSSpec again(folder.GetVolume(), (unsigned long)folder.GetNodeID());
    EXPECT_EQ(again, folder);
    EXPECT_EQ(TFSSpec(folder.GetVolume(), (unsigned long)folder.GetNodeID(), TCFString()), folder);
    EXPECT_EQ(PascalText(classic.name), "Pictures");
    // In the folder form SetName names an item inside the folder.
    TFSSpec inside = folder;
    inside.SetName(TCFString("new.txt"));
    EXPECT_EQ(Text(inside.GetFullPath(kCFURLPOSIXPathStyle)), Path("Pictures/new.txt"));
}

TEST_F(TFSSpecTest, AMissingFileInAnExistingFolder) {
    std::string longName = "A very long name for a disc image file.iso";
    TFSSpec missing = Spec(longName);
    EXPECT_FALSE(missing.Exists());
    EXPECT_TRUE(missing.IsValid());
    EXPECT_EQ(CodeOf([&] { missing.GetFSRef(); }), fnfErr);
    FSSpec classic = missing.GetFSSpec();
    EXPECT_EQ(PascalText(classic.name), longName.substr(0, 31));
    EXPECT_EQ(Text(missing.GetFullPath(kCFURLPOSIXPathStyle)), Path(longName));
    EXPECT_EQ(missing.GetNodeID(), 0u);
    EXPECT_EQ(missing.GetFileType(), 0u);
    UTCDateTime none = missing.GetModificationDate();
    EXPECT_EQ(none.lowSeconds, 0u);
}

// Names on Linux need not be UTF-8: the path handed to system calls is the
// file system's own bytes, for an existing item and for one inside its folder.
TEST_F(TFSSpecTest, ThePosixPathIsTheNameAsTheFileSystemSpellsIt) {
    const std::string folderName = "bad\xff folder";
    MakeFolder(folderName);
    WriteFile(folderName + "/e\xcc\x81t\xe9.iso", "x");
    TFSSpec folder = Spec(folderName);
    EXPECT_EQ(folder.GetPosixPath(), Path(folderName));
    FSRef file{};
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(folderName + "/e\xcc\x81t\xe9.iso").c_str()), &file,
                            nullptr),
              noErr);
    EXPECT_EQ(TFSSpec(file).GetPosixPath(), Path(folderName + "/e\xcc\x81t\xe9.iso"));
    TFSSpec missing = folder;
    missing.SetName(TCFString("new.txt"));
    EXPECT_EQ(missing.GetPosixPath(), Path(folderName + "/new.txt"));
}

TEST_F(TFSSpecTest, NormalisationTakesTheNameAsStored) {
    WriteFile("myfile", "x");
    TFSSpec folder = Spec();
    FSTestingSetCaseInsensitive(folder.GetVolume(), true);
    TFSSpec spec(folder.GetVolume(), (unsigned long)folder.GetNodeID(), TCFString("MyFile"));
    FSTestingSetCaseInsensitive(folder.GetVolume(), false);
    EXPECT_EQ(Text(spec.GetName()), "myfile");
}

TEST_F(TFSSpecTest, ReferencesToMissingItemsCompareNamesExactly) {
    TFSSpec a = Spec("Report"), b = Spec("report");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Spec("Report"));
}

TEST_F(TFSSpecTest, URLsAndPaths) {
    MakeFolder("Disk");
    std::string url = "file://" + Path("Disk/New%20Item");
    TFSSpec fromURL(url.c_str());
    EXPECT_EQ(Text(fromURL.GetName()), "New Item");
    TFSSpec fromPath(Path("Disk/New Item").c_str());
    EXPECT_EQ(fromPath, fromURL);
    // A path whose folder is missing cannot be named.
    EXPECT_NE(CodeOf([&] { TFSSpec(Path("Nowhere/Item").c_str()); }), 0);
    EXPECT_EQ(CodeOf([&] { TFSSpec(""); }), paramErr);
    // "a:b/c" has its first ":" before "/" but no "://": a path.
    MakeFolder("a:b");
    EXPECT_EQ(Text(TFSSpec(Path("a:b/c").c_str()).GetName()), "c");
    CFURLRef cfURL = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/"), kCFURLPOSIXPathStyle, true);
    TFSSpec root(cfURL);
    CFRelease(cfURL);
    EXPECT_TRUE(root.IsVolume());
}

TEST_F(TFSSpecTest, TheCopyConstructorLeavesTheCacheAndAssignmentTakesIt) {
    MakeFolder("parent");
    FSRef parent = Spec("parent").GetFSRef();
    TFSSpec cached(parent, TCFString("child")); // keeps parent as its directory's reference
    TFSSpec copied(cached);
    TFSSpec assigned;
    assigned = cached;
    ASSERT_EQ(rmdir(Path("parent").c_str()), 0);
    FSRef ref;
    EXPECT_EQ(cached.GetParIDFSRef(ref), noErr) << "answers from its cache";
    EXPECT_EQ(assigned.GetParIDFSRef(ref), noErr) << "assignment copies the cache";
    EXPECT_NE(copied.GetParIDFSRef(ref), noErr) << "the copy asks the disk";
}

TEST_F(TFSSpecTest, ExistingItemsAnswerTheirQueries) {
    WriteFile(".hidden", "h");
    MakeFolder("Tool.app");
    EXPECT_TRUE(Spec(".hidden").IsInvisible());
    EXPECT_TRUE(Spec("Tool.app").IsBundle());
    MakeFolder("plain");
    EXPECT_FALSE(Spec("plain").IsBundle());
    EXPECT_EQ(Text(Spec("plain").GetDisplayName()), "plain");
    EXPECT_EQ(Text(Spec("not yet").GetDisplayName()), "not yet");
    TFSSpec root("/");
    EXPECT_TRUE(root.IsVolume());
    EXPECT_EQ(root.GetNodeID(), 2u);
}

TEST_F(TFSSpecTest, FromAClassicSpec) {
    WriteFile("classic", "c");
    TFSSpec spec = Spec("classic");
    FSSpec classic = spec.GetFSSpec();
    EXPECT_EQ(TFSSpec(classic), spec);
    FSSpec missing = classic;
    missing.name[0] = 5;
    std::memcpy(missing.name + 1, "other", 5);
    EXPECT_EQ(Text(TFSSpec(missing).GetName()), "other");
}

} // namespace
