// Folder listings in full: an item with no room for an AppleDouble partner is
// listed like any other, and an item that cannot be read is told as a failure
// of its own, never taken for the end of the folder.
#include "FilesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class FolderScanTest : public ScratchFolder {
protected:
    struct Listing {
        std::vector<std::string> names;
        std::vector<OSErr> failures;
    };

    // Every item, in batches of four with their full catalog information,
    // going on after a failure as a caller that reports it may.
    static Listing List(const FSRef& folder) {
        Listing listing;
        FSIterator iterator;
        EXPECT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &iterator), noErr);
        for (int calls = 0; calls < 1000; ++calls) {
            ItemCount count = 0;
            FSCatalogInfo infos[4];
            HFSUniStr255 names[4];
            OSErr err = FSGetCatalogInfoBulk(iterator, 4, &count, nullptr, kFSCatInfoGettableInfo, infos,
                                             nullptr, nullptr, names);
            for (ItemCount i = 0; i < count; ++i)
                listing.names.push_back(NameOf(names[i]));
            if (err == errFSNoMoreItems) break;
            if (err) listing.failures.push_back(err);
        }
        FSCloseIterator(iterator);
        std::sort(listing.names.begin(), listing.names.end());
        return listing;
    }

    void MakeOrdinaryFiles(const std::string& folder, int count) {
        for (int i = 0; i < count; ++i)
            WriteFile(folder + "/file " + std::to_string(100 + i), "x");
    }
};

} // namespace

// "._" and a name of 254 or 255 bytes is longer than Linux takes: the
// partner cannot exist, so there is none.
TEST_F(FolderScanTest, ANameWithNoRoomForAPartnerHasNone) {
    for (size_t length : {254u, 255u}) {
        SCOPED_TRACE(length);
        std::string folder = "long" + std::to_string(length), name(length, 'n');
        ASSERT_EQ(mkdir(Path(folder).c_str(), 0755), 0);
        WriteFile(folder + "/" + name, "long");
        MakeOrdinaryFiles(folder, 30);

        Listing listing = List(Ref(folder));
        EXPECT_TRUE(listing.failures.empty());
        ASSERT_EQ(listing.names.size(), 31u);
        EXPECT_NE(std::find(listing.names.begin(), listing.names.end(), name), listing.names.end());

        FSCatalogInfo info;
        FSRef item = Ref(folder + "/" + name);
        ASSERT_EQ(FSGetCatalogInfo(&item, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
        EXPECT_EQ(info.dataLogicalSize, 4u);
        EXPECT_EQ(info.rsrcLogicalSize, 0u);
        // Clearing the Finder information of an item without a partner has
        // nothing to do.
        std::fill(std::begin(info.finderInfo), std::end(info.finderInfo), 0);
        EXPECT_EQ(FSSetCatalogInfo(&item, kFSCatInfoFinderInfo, &info), noErr);
    }
}

// An item whose path is longer than the system takes, in a folder that can
// still be listed: it is there, so the listing says it cannot be read, and
// the items around it are still listed.
TEST_F(FolderScanTest, AnItemThatCannotBeReadIsAFailureNotTheEnd) {
    std::string folder = Path();
    std::string relative;
    // About 4000 bytes: its own items' paths fit, one of 200 bytes does not.
    while (folder.size() + 1 < 4000) {
        std::string level(std::min<size_t>(250, 4000 - folder.size() - 1), char('a' + relative.size() % 26));
        relative += (relative.empty() ? "" : "/") + level;
        folder += "/" + level;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    }
    MakeOrdinaryFiles(relative, 6);
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    int fd = openat(dir, std::string(200, 'z').c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    close(dir);

    Listing listing = List(Ref(relative));
    EXPECT_EQ(listing.failures, std::vector<OSErr>{bdNamErr});
    EXPECT_EQ(listing.names.size(), 6u);
}

// A listing tells the AppleDouble partners from what it read of the folder:
// each item's catalog information is what the item's own call answers, the
// partner of an item is left out, and a "._" name without its item (or with
// one that is itself such a name) is an item.
TEST_F(FolderScanTest, ListingsAgreeWithEachItemsOwnCatalogInformation) {
    ASSERT_EQ(mkdir(Path("mixed").c_str(), 0755), 0);
    WriteFile("mixed/plain", "plain");
    WriteFile("mixed/typed", "typed data");
    ASSERT_EQ(mkdir(Path("mixed/folder").c_str(), 0755), 0);
    WriteFile("mixed/folder/inside", "i");
    ASSERT_EQ(symlink("plain", Path("mixed/link").c_str()), 0);
    WriteFile("mixed/._orphan", "not an AppleDouble file");
    WriteFile("mixed/._._orphan", "nor this");
    for (const char* name : {"mixed/typed", "mixed/folder", "mixed/link"}) {
        FSRef ref = Ref(name);
        FSCatalogInfo info{};
        FileInfo finder{'TEXT', 'kvTs', kHasBeenInited, {3, 4}, 0};
        std::memcpy(info.finderInfo, &finder, sizeof finder);
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr) << name;
    }
    FSRef typed = Ref("mixed/typed");
    HFSUniStr255 resourceName;
    FSGetResourceForkName(&resourceName);
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&typed, resourceName.length, resourceName.unicode, fsRdWrPerm, &fork), noErr);
    ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 9, "resources", nullptr), noErr);
    FSCloseFork(fork);

    FSIterator iterator;
    FSRef folder = Ref("mixed");
    ASSERT_EQ(FSOpenIterator(&folder, kFSIterateFlat, &iterator), noErr);
    std::vector<std::string> names;
    for (;;) {
        ItemCount count = 0;
        FSCatalogInfo listed[3];
        FSRef refs[3];
        HFSUniStr255 itemNames[3];
        OSErr err = FSGetCatalogInfoBulk(iterator, 3, &count, nullptr, kFSCatInfoGettableInfo, listed, refs,
                                         nullptr, itemNames);
        for (ItemCount i = 0; i < count; ++i) {
            names.push_back(NameOf(itemNames[i]));
            SCOPED_TRACE(names.back());
            FSCatalogInfo own;
            ASSERT_EQ(FSGetCatalogInfo(&refs[i], kFSCatInfoGettableInfo, &own, nullptr, nullptr, nullptr),
                      noErr);
            // Counting a folder's items reads it, which may move its access date.
            own.accessDate = listed[i].accessDate;
            EXPECT_EQ(std::memcmp(&own, &listed[i], sizeof own), 0);
            FileInfo finder;
            std::memcpy(&finder, listed[i].finderInfo, sizeof finder);
            if (names.back() == "typed") {
                EXPECT_EQ(listed[i].rsrcLogicalSize, 9u);
                EXPECT_EQ(finder.fileCreator, OSType('kvTs'));
            }
            if (names.back() == "folder") {
                EXPECT_EQ(listed[i].valence, 1u);
            }
        }
        if (err == errFSNoMoreItems) break;
        ASSERT_EQ(err, noErr);
    }
    FSCloseIterator(iterator);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"._orphan", "folder", "link", "plain", "typed"}));
}
