// A walk over a tree whose folders are read ahead on other threads sees what
// it sees reading each folder itself: the same items in the same order, the
// same catalog information, the same failure at the same item, in whatever
// order it takes the folders.
#include "FilesTestSupport.h"

#include "files/catalog/FSTreeReadAhead.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TreeReadAheadTest : public ScratchFolder {
protected:
    void MakeFolder(const std::string& name) { ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0) << name; }
    void MakeFiles(const std::string& folder, size_t count) {
        for (size_t i = 0; i < count; ++i)
            WriteFile(folder + "/file " + std::to_string(i), std::string(i % 5, 'x'));
    }

    // Folder by folder as the disc builders read: a folder's items, then its
    // subfolders one by one (in reverse when asked); a failure ends its folder.
    static void Walk(const FSRef& folder, const std::string& path, bool reverse, std::vector<std::string>& seen) {
        FSIterator iterator;
        if (OSErr err = FSOpenIterator(&folder, kFSIterateFlat, &iterator)) {
            seen.push_back(path + ": open failed " + std::to_string(err));
            return;
        }
        std::vector<std::pair<FSRef, std::string>> subfolders;
        for (;;) {
            ItemCount got = 0;
            FSCatalogInfo info;
            FSRef ref;
            HFSUniStr255 name;
            OSErr err = FSGetCatalogInfoBulk(iterator, 1, &got, nullptr, kFSCatInfoGettableInfo, &info, &ref,
                                             nullptr, &name);
            if (got == 1) {
                std::string item = path + "/" + NameOf(name);
                seen.push_back(Describe(item, info));
                if (info.nodeFlags & kFSNodeIsDirectoryMask) subfolders.emplace_back(ref, item);
            }
            if (err == errFSNoMoreItems) break;
            if (err) {
                seen.push_back(path + ": failed " + std::to_string(err));
                break;
            }
        }
        FSCloseIterator(iterator);
        if (reverse) std::reverse(subfolders.begin(), subfolders.end());
        for (const auto& [ref, item] : subfolders)
            Walk(ref, item, reverse, seen);
    }

    // All but the access date, which a listing may move.
    static std::string Describe(const std::string& item, const FSCatalogInfo& info) {
        FSPermissionInfo permissions;
        std::memcpy(&permissions, info.permissions, sizeof permissions);
        std::string finder;
        for (UInt8 byte : info.finderInfo)
            finder += std::to_string(byte) + ".";
        return item + " id " + std::to_string(info.nodeID) + " in " + std::to_string(info.parentDirID) +
               " flags " + std::to_string(info.nodeFlags) + " mode " + std::to_string(permissions.mode) +
               " items " + std::to_string(info.valence) + " data " + std::to_string(info.dataLogicalSize) +
               " resources " + std::to_string(info.rsrcLogicalSize) + " modified " +
               std::to_string(info.contentModDate.lowSeconds) + " finder " + finder;
    }

    std::vector<std::string> WalkTree(bool readAhead, bool reverse) {
        std::vector<std::string> seen;
        FSRef root = Ref("tree");
        std::optional<FSTreeReadAhead> ahead;
        if (readAhead) ahead.emplace(root);
        Walk(root, "tree", reverse, seen);
        return seen;
    }
};

TEST_F(TreeReadAheadTest, AWalkSeesWhatReadingEachFolderItselfSees) {
    MakeFolder("tree");
    // A folder of many chunks, more items than the read-ahead holds at once,
    // and folders below it.
    MakeFolder("tree/wide");
    MakeFiles("tree/wide", FSTreeReadAhead::kWindow + FSTreeReadAhead::kChunk * 3 + 5);
    for (int i = 0; i < 40; ++i) {
        std::string folder = "tree/wide/sub " + std::to_string(i);
        MakeFolder(folder);
        MakeFiles(folder, size_t(i % 3));
        MakeFolder(folder + "/inner");
        MakeFiles(folder + "/inner", 1);
    }
    std::string deep = "tree";
    for (const char* level : {"a", "b", "c", "d", "e"}) {
        deep += std::string("/") + level;
        MakeFolder(deep);
        MakeFiles(deep, 2);
    }
    MakeFolder("tree/empty");
    ASSERT_EQ(symlink("wide", Path("tree/link").c_str()), 0);
    ASSERT_EQ(mkfifo(Path("tree/pipe").c_str(), 0644), 0);
    WriteFile("tree/typed", "data");
    FSRef typed = Ref("tree/typed");
    FSCatalogInfo typedInfo{};
    FileInfo finder{'TEXT', 'kvTs', kHasBeenInited, {3, 4}, 0};
    std::memcpy(typedInfo.finderInfo, &finder, sizeof finder);
    ASSERT_EQ(FSSetCatalogInfo(&typed, kFSCatInfoFinderInfo, &typedInfo), noErr);
    // A folder holding an item whose path is longer than the system takes:
    // the walk fails there, after the items before it.
    std::string longest = "tree/long";
    MakeFolder(longest);
    while (Path(longest).size() + 1 < 4000) {
        longest += "/" + std::string(std::min<size_t>(250, 4000 - Path(longest).size() - 1), 'l');
        MakeFolder(longest);
    }
    MakeFiles(longest, 3);
    int dir = open(Path(longest).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    int fd = openat(dir, std::string(200, 'z').c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    close(dir);

    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "subfolders in reverse" : "subfolders in order");
        std::vector<std::string> itself = WalkTree(false, reverse);
        ASSERT_GT(itself.size(), FSTreeReadAhead::kWindow + 100);
        ASSERT_NE(std::find(itself.begin(), itself.end(), longest + ": failed " + std::to_string(bdNamErr)),
                  itself.end());
        // Workers and walk meet at other moments each time.
        for (int run = 0; run < 3; ++run) {
            std::vector<std::string> ahead = WalkTree(true, reverse);
            ASSERT_EQ(ahead.size(), itself.size());
            EXPECT_EQ(ahead, itself);
        }
    }
}

// A read-ahead given up before the walk took anything ends at once, and one
// made on an item that is no folder reads nothing.
TEST_F(TreeReadAheadTest, AReadAheadNotWalkedEnds) {
    MakeFolder("tree");
    for (int i = 0; i < 50; ++i) {
        MakeFolder("tree/folder " + std::to_string(i));
        MakeFiles("tree/folder " + std::to_string(i), 50);
    }
    WriteFile("file", "x");
    for (int run = 0; run < 20; ++run)
        FSTreeReadAhead ahead(Ref("tree"));
    FSTreeReadAhead onFile(Ref("file"));
    FSItem folder;
    folder.path = Path("tree");
    FSFolderListing listing;
    std::vector<FSTreeReadAhead::Look> looks;
    EXPECT_FALSE(onFile.Take(folder, listing, looks));
}

} // namespace
