// TFSSpec: its two forms, normalisation, URLs and paths, the 31-byte cut and
// the rules of its cached directory reference.
#include "FileTestSupport.h"

#include "files/FilesTesting.h"
#include "src/foundation/core/LException.h"
#include "tests/support/FailureCode.h"

#include <cstring>
#include <functional>
#include <cerrno>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

using TFSSpecTest = FileTest;

// A folder bind-mounted over another for the life of the object (root only).
class BindMount {
public:
    BindMount(const std::string& from, const std::string& onto) : fOnto(onto) {
        fMounted = mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) == 0;
        fError = errno;
    }
    ~BindMount() { Unmount(); }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    void Unmount() {
        if (fMounted) umount2(fOnto.c_str(), MNT_DETACH);
        fMounted = false;
    }
    bool Mounted() const { return fMounted; }
    const char* Error() const { return std::strerror(fError); }

private:
    std::string fOnto;
    bool fMounted = false;
    int fError = 0;
};

UInt64 DataSize(const TFSSpec& spec) {
    FSRef ref = spec.GetFSRef();
    FSCatalogInfo info;
    if (FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr) != noErr) return 0;
    return info.dataLogicalSize;
}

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

namespace {

// A folder mounted over, or its disk mounted again, leaves a reference made
// before naming the file now at the same place; a file renamed or removed is
// missing as ever.
TEST_F(TFSSpecTest, AReferenceOutlivesAMountOverItsFolder) {
    MakeFolder("Photos");
    MakeFolder("Card");
    WriteFile("Photos/beach.jpg", "underneath");
    WriteFile("Card/beach.jpg", "the card's own beach");
    WriteFile("Card/dunes.jpg", "sand");
    TFSSpec beach(Path("Photos/beach.jpg").c_str());
    TFSSpec dunes(Path("Photos/dunes.jpg").c_str());
    ASSERT_TRUE(beach.Exists());
    ASSERT_FALSE(dunes.Exists());
    BindMount card(Path("Card"), Path("Photos"));
    if (!card.Mounted()) GTEST_SKIP() << "cannot bind-mount here (needs root): " << card.Error();
    ASSERT_TRUE(beach.Exists());
    EXPECT_EQ(DataSize(beach), 20u);
    EXPECT_TRUE(dunes.Exists()) << "a name missing before is looked for in the folder now seen";

    // Out and in again: the same folder of the same disk at the same place.
    card.Unmount();
    EXPECT_EQ(DataSize(beach), 10u);
    BindMount again(Path("Card"), Path("Photos"));
    ASSERT_TRUE(again.Mounted()) << again.Error();
    TFSSpec onCard(Path("Photos/dunes.jpg").c_str());
    again.Unmount();
    BindMount back(Path("Card"), Path("Photos"));
    ASSERT_TRUE(back.Mounted()) << back.Error();
    EXPECT_TRUE(onCard.Exists()) << "the disk mounted again";

    ASSERT_EQ(rename(Path("Card/dunes.jpg").c_str(), Path("Card/sand.jpg").c_str()), 0);
    ASSERT_EQ(unlink(Path("Card/beach.jpg").c_str()), 0);
    EXPECT_FALSE(onCard.Exists());
    EXPECT_EQ(CodeOf([&] { beach.GetFSRef(); }), fnfErr);
}

// Another folder of the same disk mounted where one was is not that one again.
TEST_F(TFSSpecTest, AnotherFolderMountedAtTheSamePlaceIsNotTheOldOne) {
    MakeFolder("Photos");
    MakeFolder("Card");
    MakeFolder("Other");
    WriteFile("Card/beach.jpg", "card");
    WriteFile("Other/beach.jpg", "other");
    BindMount card(Path("Card"), Path("Photos"));
    if (!card.Mounted()) GTEST_SKIP() << "cannot bind-mount here (needs root): " << card.Error();
    TFSSpec beach(Path("Photos/beach.jpg").c_str());
    ASSERT_TRUE(beach.Exists());
    card.Unmount();
    BindMount other(Path("Other"), Path("Photos"));
    ASSERT_TRUE(other.Mounted()) << other.Error();
    EXPECT_FALSE(beach.Exists());
}

} // namespace
