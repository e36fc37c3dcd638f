// Volumes: the real mounts of the machine, as an independent tool lists them,
// and the mount table parser.
#include "FilesTestSupport.h"

#include "files/volumes/FSMountInfo.h"

#include <set>
#include <sstream>
#include <cctype>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

std::string RootPath(FSVolumeRefNum volume) {
    FSRef root;
    EXPECT_EQ(FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, &root), noErr);
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&root, path, sizeof path), noErr);
    return reinterpret_cast<char*>(path);
}

namespace {

// The real mounts findmnt lists that are folders (bind-mounted files are not
// volumes); empty when findmnt is missing.
// findmnt writes a blank and other awkward bytes as \xNN.
std::string Unescaped(const std::string& listed) {
    std::string path;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (listed.compare(i, 2, "\\x") == 0 && i + 3 < listed.size() && std::isxdigit(UInt8(listed[i + 2])) &&
            std::isxdigit(UInt8(listed[i + 3]))) {
            path += char(std::stoi(listed.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            path += listed[i];
        }
    }
    return path;
}

std::set<std::string> FindmntFolders(bool& found) {
    int status = 0;
    std::string listing = RunCommand("findmnt --real -rn -o TARGET 2>/dev/null", &status);
    found = status == 0;
    std::set<std::string> folders;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        struct stat st;
        if (stat(Unescaped(line).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) folders.insert(line);
    }
    return folders;
}

} // namespace

// Every volume the program lists, by index; the first one's root path is
// returned through first.
std::set<std::string> ListedVolumes(std::string& first) {
    std::set<std::string> listed;
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = 0;
        OSErr err = FSGetVolumeInfo(0, index, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr);
        if (err) {
            EXPECT_EQ(err, nsvErr);
            break;
        }
        EXPECT_LT(volume, 0);
        if (index == 1) first = RootPath(volume);
        listed.insert(RootPath(volume));
    }
    return listed;
}

// Tests running beside this one mount and unmount volumes of their own: a
// volume counts as expected when findmnt lists it both before and after the
// listing, and may be listed when findmnt saw it once. A mount that came and
// went between the two findmnt runs can still be listed; the listing is then
// taken again.
TEST(VolumeTest, VolumesByIndexAreTheRealMountsFindmntLists) {
    bool found = false;
    std::string problems;
    for (int attempt = 0; attempt < 5; ++attempt) {
        std::set<std::string> before = FindmntFolders(found);
        if (!found) GTEST_SKIP() << "findmnt is not there";
        std::string first;
        std::set<std::string> listed = ListedVolumes(first);
        std::set<std::string> after = FindmntFolders(found);
        problems.clear();
        for (const std::string& folder : before)
            if (after.count(folder) && !listed.count(folder)) problems += folder + " is not listed\n";
        for (const std::string& folder : listed)
            if (!before.count(folder) && !after.count(folder)) problems += folder + " is no real mount\n";
        EXPECT_EQ(first, "/") << "the system volume comes first";
        if (problems.empty()) return;
    }
    ADD_FAILURE() << problems;
}

TEST(VolumeTest, SizesAreThoseOfStatvfs) {
    FSVolumeRefNum volume = 0;
    FSVolumeInfo info{};
    HFSUniStr255 name{};
    ASSERT_EQ(FSGetVolumeInfo(0, 1, &volume, kFSVolInfoGettableInfo, &info, &name, nullptr), noErr);
    struct statvfs vfs;
    ASSERT_EQ(statvfs("/", &vfs), 0);
    EXPECT_EQ(info.totalBytes, UInt64(vfs.f_blocks) * vfs.f_frsize);
    EXPECT_NEAR(double(info.freeBytes), double(UInt64(vfs.f_bavail) * vfs.f_frsize), 64.0 * 1024 * 1024);
    EXPECT_GT(name.length, 0);
    EXPECT_TRUE(info.flags & kFSVolFlagDefaultVolumeMask);

    XVolumeParam pb{};
    pb.ioVolIndex = 1;
    ASSERT_EQ(PBXGetVolInfoSync(&pb), noErr);
    EXPECT_EQ(pb.ioVRefNum, volume);
    EXPECT_EQ(pb.ioVTotalBytes, info.totalBytes);

    GetVolParmsInfoBuffer parms{};
    HParamBlockRec hpb{};
    hpb.ioParam.ioVRefNum = volume;
    hpb.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    hpb.ioParam.ioReqCount = sizeof parms;
    ASSERT_EQ(PBHGetVolParmsSync(&hpb), noErr);
    EXPECT_GE(hpb.ioParam.ioActCount, 24);
    EXPECT_TRUE(parms.vMExtendedAttributes & (1 << bSupportsHFSPlusAPIs));
}

TEST(VolumeTest, VolumeReferenceNumbersAreStableAndUnknownOnesFail) {
    FSVolumeRefNum a = 0, b = 0;
    FSGetVolumeInfo(0, 1, &a, kFSVolInfoNone, nullptr, nullptr, nullptr);
    FSGetVolumeInfo(0, 1, &b, kFSVolInfoNone, nullptr, nullptr, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(FSGetVolumeInfo(12345, 0, nullptr, kFSVolInfoNone, nullptr, nullptr, nullptr), nsvErr);
    EXPECT_EQ(FSFlushVolume(a), noErr);
}

TEST(VolumeTest, MountTableLinesAreParsedWithTheirEscapes) {
    std::string text =
        "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
        "40 27 8:17 / /media/My\\040Disk ro,nosuid shared:5 master:2 - vfat /dev/sdb1 ro,fmask=0022\n"
        "garbage line\n"
        "41 27 0:50 / /net rw - nfs4\n";
    std::vector<FSMountEntry> entries = FSMountInfo::Parse(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].fsType, "ext4");
    EXPECT_EQ(entries[1].mountID, 40u);
    EXPECT_EQ(entries[1].mountPoint, "/media/My Disk");
    EXPECT_EQ(entries[1].fsType, "vfat");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    EXPECT_TRUE(entries[1].HasOption("ro"));
    EXPECT_FALSE(entries[0].HasOption("ro"));
}

} // namespace
