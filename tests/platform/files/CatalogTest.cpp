// Items by FSRef and path: node ids, parents, names, catalog information and
// listings.
#include "FilesTestSupport.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using CatalogTest = ScratchFolder;

FSCatalogInfo InfoOf(const FSRef& ref, FSCatalogInfoBitmap which = kFSCatInfoGettableInfo) {
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr), noErr);
    return info;
}

std::string PathOf(const FSRef& ref) {
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    return reinterpret_cast<char*>(path);
}

std::vector<std::string> Listing(const FSRef& folder) {
    FSIterator iterator;
    EXPECT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &iterator), noErr);
    std::vector<std::string> names;
    for (;;) {
        ItemCount count = 0;
        HFSUniStr255 name[3];
        OSErr err = FSGetCatalogInfoBulk(iterator, 3, &count, nullptr, kFSCatInfoNone, nullptr, nullptr,
                                         nullptr, name);
        for (ItemCount i = 0; i < count; ++i)
            names.push_back(NameOf(name[i]));
        if (err) {
            EXPECT_EQ(err, errFSNoMoreItems);
            break;
        }
    }
    FSCloseIterator(iterator);
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CatalogTest, RootOfAVolumeIsTwoWithParentOneAndOthersStartAtSixteen) {
    FSRef root;
    Boolean folder = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>("/"), &root, &folder), noErr);
    EXPECT_TRUE(folder);
    FSCatalogInfo info = InfoOf(root);
    EXPECT_EQ(info.nodeID, 2u);
    EXPECT_EQ(info.parentDirID, 1u);
    EXPECT_LT(info.volume, 0);

    WriteFile("a", "x");
    FSCatalogInfo file = InfoOf(Ref("a"));
    EXPECT_GE(file.nodeID, 16u);
    EXPECT_EQ(file.parentDirID, InfoOf(Ref()).nodeID);
    EXPECT_EQ(InfoOf(Ref("a")).nodeID, file.nodeID) << "the same item keeps its id";
}

TEST_F(CatalogTest, RefGivesBackItsPathAndParent) {
    mkdir(Path("sub").c_str(), 0755);
    WriteFile("sub/file.txt", "hello");
    FSRef ref = Ref("sub/file.txt"), parent;
    HFSUniStr255 name;
    ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, &name, nullptr, &parent), noErr);
    EXPECT_EQ(NameOf(name), "file.txt");
    EXPECT_EQ(PathOf(ref), Path("sub/file.txt"));
    EXPECT_EQ(PathOf(parent), Path("sub"));
    FSRef found;
    std::vector<UniChar> units = Units("file.txt");
    ASSERT_EQ(FSMakeFSRefUnicode(&parent, units.size(), units.data(), 0, &found), noErr);
    EXPECT_EQ(FSCompareFSRefs(&found, &ref), noErr);
}

TEST_F(CatalogTest, CatalogInformationFollowsTheDisk) {
    WriteFile("data", std::string(1000, 'x'));
    FSCatalogInfo info = InfoOf(Ref("data"));
    EXPECT_EQ(info.dataLogicalSize, 1000u);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    struct stat st;
    stat(Path("data").c_str(), &st);
    UInt64 seconds = (UInt64(info.contentModDate.highSeconds) << 32) | info.contentModDate.lowSeconds;
    EXPECT_EQ(SInt64(seconds) - 2082844800LL, SInt64(st.st_mtime));
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    EXPECT_EQ(permissions.mode, UInt16(st.st_mode));
    EXPECT_EQ(permissions.userID, st.st_uid);

    mkdir(Path("folder").c_str(), 0755);
    WriteFile("folder/one", "1");
    WriteFile("folder/two", "2");
    FSCatalogInfo folderInfo = InfoOf(Ref("folder"));
    EXPECT_TRUE(folderInfo.nodeFlags & kFSNodeIsDirectoryMask);
    EXPECT_EQ(folderInfo.valence, 2u);
}

TEST_F(CatalogTest, ListingSkipsAppleDoublePartnersOnlyWhenTheirItemIsThere) {
    WriteFile("doc", "d");
    WriteFile("._doc", "partner");
    WriteFile("._orphan", "left behind");
    mkdir(Path("dir").c_str(), 0755);
    EXPECT_EQ(Listing(Ref()), (std::vector<std::string>{"._orphan", "dir", "doc"}));
}

TEST_F(CatalogTest, NamesThatAreNotUTF8StayReachable) {
    std::string raw = "bad\xff\xfe"
                      "name";
    WriteFile(raw, "content");
    std::vector<std::string> names;
    FSIterator iterator;
    FSRef folder = Ref();
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &iterator), noErr);
    FSRef item;
    HFSUniStr255 name;
    ItemCount count;
    ASSERT_EQ(FSGetCatalogInfoBulk(iterator, 1, &count, nullptr, 0, nullptr, &item, nullptr, &name), noErr);
    FSCloseIterator(iterator);
    EXPECT_EQ(name.unicode[3], 0xDCFF);
    EXPECT_EQ(name.unicode[4], 0xDCFE);
    FSRef again;
    ASSERT_EQ(FSMakeFSRefUnicode(&folder, name.length, name.unicode, 0, &again), noErr);
    EXPECT_EQ(PathOf(again), Path(raw));
    std::vector<UniChar> renamed = Units("fine");
    renamed.push_back(0xDC80);
    ASSERT_EQ(FSRenameUnicode(&again, renamed.size(), renamed.data(), 0, nullptr), noErr);
    EXPECT_EQ(ReadFile("fine\x80"), "content");
}

TEST_F(CatalogTest, SpecialFilesAreListedButNeverOpened) {
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    FSRef ref = Ref("pipe");
    FSCatalogInfo info = InfoOf(ref);
    FSPermissionInfo permissions;
    std::memcpy(&permissions, info.permissions, sizeof permissions);
    EXPECT_TRUE(S_ISFIFO(permissions.mode));
    EXPECT_EQ(info.dataLogicalSize, 0u);
    FSIORefNum fork;
    EXPECT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), notAFileErr);
}

TEST_F(CatalogTest, SymbolicLinksAreAliasFiles) {
    WriteFile("target", "t");
    symlink("target", Path("link").c_str());
    FSCatalogInfo info = InfoOf(Ref("link"), kFSCatInfoFinderInfo);
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    EXPECT_EQ(finder.fileType, kSymLinkFileType);
    EXPECT_EQ(finder.fileCreator, kSymLinkCreator);
    EXPECT_TRUE(finder.finderFlags & kIsAlias);
    FSRef followed;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("link").c_str()), &followed, nullptr), noErr);
    EXPECT_EQ(PathOf(followed), Path("target"));
}

TEST_F(CatalogTest, ARefToAReplacedItemNoLongerAnswers) {
    WriteFile("doc", "old");
    FSRef ref = Ref("doc");
    unlink(Path("doc").c_str());
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&ref, 0, &info, nullptr, nullptr, nullptr), fnfErr);
    WriteFile("doc", "new");
    EXPECT_EQ(FSGetCatalogInfo(&ref, 0, &info, nullptr, nullptr, nullptr), fnfErr);
    HFSUniStr255 data;
    FSGetDataForkName(&data);
    FSIORefNum fork = 0;
    EXPECT_EQ(FSOpenFork(&ref, data.length, data.unicode, fsRdPerm, &fork), fnfErr) << "the new file is another";
    FSRef folder = Ref();
    EXPECT_EQ(FSOpenFork(&folder, data.length, data.unicode, fsRdPerm, &fork), notAFileErr);
    FSRef garbage{};
    EXPECT_EQ(FSGetCatalogInfo(&garbage, 0, &info, nullptr, nullptr, nullptr), errFSBadFSRef);
}

TEST_F(CatalogTest, RenamingAFolderCarriesItsContents) {
    mkdir(Path("old").c_str(), 0755);
    WriteFile("old/inner", "i");
    FSRef folder = Ref("old"), inner = Ref("old/inner");
    std::vector<UniChar> name = Units("new");
    ASSERT_EQ(FSRenameUnicode(&folder, name.size(), name.data(), 0, nullptr), noErr);
    EXPECT_EQ(PathOf(inner), Path("new/inner"));
}

TEST_F(CatalogTest, CreateRenameMoveAndDelete) {
    FSRef folder = Ref(), file, sub;
    std::vector<UniChar> name = Units("made"), subName = Units("sub");
    ASSERT_EQ(FSCreateFileUnicode(&folder, name.size(), name.data(), 0, nullptr, &file, nullptr), noErr);
    EXPECT_EQ(FSCreateFileUnicode(&folder, name.size(), name.data(), 0, nullptr, nullptr, nullptr), dupFNErr);
    UInt32 subID = 0;
    ASSERT_EQ(
        FSCreateDirectoryUnicode(&folder, subName.size(), subName.data(), 0, nullptr, &sub, nullptr, &subID),
        noErr);
    EXPECT_GE(subID, 16u);
    std::vector<UniChar> bad = Units("a/b");
    EXPECT_EQ(FSCreateFileUnicode(&folder, bad.size(), bad.data(), 0, nullptr, nullptr, nullptr), bdNamErr);

    WriteFile("clash", "c");
    std::vector<UniChar> clash = Units("clash");
    EXPECT_EQ(FSRenameUnicode(&file, clash.size(), clash.data(), 0, nullptr), dupFNErr);
    ASSERT_EQ(FSMoveObject(&file, &sub, nullptr), noErr);
    EXPECT_TRUE(Exists("sub/made"));
    EXPECT_EQ(FSDeleteObject(&sub), fBsyErr) << "a folder that is not empty stays";
    ASSERT_EQ(FSDeleteObject(&file), noErr);
    EXPECT_EQ(FSDeleteObject(&sub), noErr);
    EXPECT_FALSE(Exists("sub"));
}

TEST_F(CatalogTest, AnItemWithAnOpenForkCannotBeDeleted) {
    WriteFile("open", "o");
    FSRef ref = Ref("open");
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr);
    EXPECT_EQ(FSDeleteObject(&ref), fBsyErr);
    FSCloseFork(fork);
    EXPECT_EQ(FSDeleteObject(&ref), noErr);
}

TEST_F(CatalogTest, CaseInsensitiveLookupOnlyOnCaseInsensitiveVolumes) {
    WriteFile("myfile", "m");
    FSRef folder = Ref(), found;
    FSCatalogInfo info = InfoOf(folder);
    std::vector<UniChar> name = Units("MyFile");
    EXPECT_EQ(FSMakeFSRefUnicode(&folder, name.size(), name.data(), 0, &found), fnfErr);

    FSTestingSetCaseInsensitive(info.volume, true);
    OSErr err = FSMakeFSRefUnicode(&folder, name.size(), name.data(), 0, &found);
    HFSUniStr255 stored{};
    FSGetCatalogInfo(&found, 0, nullptr, &stored, nullptr, nullptr);
    EXPECT_EQ(FSCreateFileUnicode(&folder, name.size(), name.data(), 0, nullptr, nullptr, nullptr), dupFNErr);
    FSTestingSetCaseInsensitive(info.volume, false);
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(NameOf(stored), "myfile");
}

} // namespace
