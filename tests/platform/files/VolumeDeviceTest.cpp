// The raw device of a volume: whether a mount writes it, and where an open
// fork lies on an HFS volume's device according to its catalog.
#include "FilesTestSupport.h"

#include "files/Files.h"
#include "files/volumes/FSVolumeDevice.h"
#include "files/volumes/FSVolumeTable.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Shell(const std::string& command, int* status = nullptr) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int result = pipe ? pclose(pipe) : -1;
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

// A copy of a volume must not read a device that a mount may write: an ext2
// image mounted through a loop device is written while mounted read-write,
// and not once mounted read-only.
TEST(VolumeDeviceTest, AMountTellsWhetherItWritesTheDevice) {
    char pattern[] = "/tmp/kavor-voldevice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern, image = root + "/ext2.img", point = root + "/mnt";
    int status = 0;
    Shell("truncate -s 4M '" + image + "' && mkfs.ext2 -q '" + image + "' && mkdir '" + point + "'", &status);
    ASSERT_EQ(status, 0);
    Shell("mount -o loop '" + image + "' '" + point + "'", &status);
    if (status != 0) {
        Shell("rm -rf '" + root + "'");
        GTEST_SKIP() << "no loop mount here (needs root and loop devices)";
    }
    for (bool readOnly : {false, true}) {
        if (readOnly) Shell("mount -o remount,ro '" + point + "'");
        FSVolumeTable::Shared().Refresh();
        short volume = 0;
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(point.c_str()), &ref, nullptr), noErr);
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
        volume = info.volume;
        FSVolumeDevice* device = nullptr;
        ASSERT_EQ(FSOpenVolumeDevice(volume, &device), noErr);
        EXPECT_EQ(FSVolumeDeviceMountedWritable(device), !readOnly);
        FSCloseVolumeDevice(device);
    }
    umount2(point.c_str(), MNT_DETACH);
    Shell("rm -rf '" + root + "'");
}

} // namespace
