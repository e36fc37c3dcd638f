// Mac volumes for the copier and the optimiser: HFS images made with
// hfsutils (or HFS Plus images made by the program's own builder), set as
// the device of a volume that reports itself as HFS. The optimiser reads its
// tree from a volume of its own, a tmpfs mounted on the scratch folder.
// Disks are an in-memory volume manager's and the registry is the test's,
// so nothing here ever unmounts a disk of the machine.
#pragma once

#include "builders/iso/IsoImageWriter.h"
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/BlockStorage.h"
#include "files/volumes/FSVolumeDevice.h"
#include "files/volumes/FSVolumeTable.h"
#include "src/builders/CBuilder.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/recording/devices/UDiskArb.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FakeRegistryTree.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <cstring>

class MacVolumeFixture : public ScratchFolderTest {
protected:
    MacVolumeFixture() : ScratchFolderTest("kavor-macvolume") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        DATestingReset();
        UDiskArb::ResetForTesting();
        DASetTestVolumeManager(&fDisks);
        fRegistry = std::make_shared<FakeRegistrySource>();
        IORegistrySetSource(fRegistry);
    }

    void TearDown() override {
        if (fVolume) {
            FSTestingSetVolumeDevice(fVolume, "");
            FSTestingSetVolumeSignature(fVolume, 0);
            FSTestingSetVolumeDeviceName(fVolume, "");
            FSTestingSetVolumeDeviceBadByte(fVolume, -1);
        }
        IORegistrySetSource(nullptr);
        DASetTestVolumeManager(nullptr);
        UDiskArb::ResetForTesting();
        if (fMounted) umount2(Path("vol").c_str(), MNT_DETACH);
        ScratchFolderTest::TearDown();
    }

    // hfsutils keep their current volume in $HOME.
    std::string Hfs(const std::string& command, int status = 0) {
        return Run("HOME='" + Path() + "' " + command, status);
    }

    // An empty HFS volume image of size kilobytes.
    void FormatHFS(const std::string& image, const std::string& name, long kilobytes) {
        Run("truncate -s " + std::to_string(kilobytes) + "K '" + Path(image) + "'");
        Hfs("hformat -l '" + name + "' '" + Path(image) + "'");
    }

    // A volume of this test that stands on the image as its device and
    // reports HFS ('BD') or HFS Plus ('H+').
    short UseAsDevice(const std::string& image, UInt16 signature = 0x4244) {
        if (!fVolume) fVolume = TFSSpec(Path().c_str()).GetVolume();
        FSTestingSetVolumeDevice(fVolume, Path(image).c_str());
        FSTestingSetVolumeSignature(fVolume, signature);
        return fVolume;
    }

    // The volume lies on partition disk7s1 of a disk the volume manager and
    // the registry know, mounted at the volume's folder.
    void PutOnDisk7(SInt64 size) {
        fDisks.AddDisk("disk7");
        fDisks.AddDisk("disk7s1", "disk7");
        fDisks.SetMounted("disk7s1", Path());
        FSTestingSetVolumeDeviceName(fVolume, "disk7s1");
        auto* service = new IORegistryObject("fake:disk7", "IOSCSIPeripheralDeviceNub", nullptr);
        FakeRegistryNode partition{"fake:disk7s1", kIOMediaClass, {{kIOBSDNameKey, "disk7s1"}},
                                   {{kIOMediaWholeKey, 0}, {kIOMediaSizeKey, size}}, {}};
        FakeRegistryNode whole{"fake:disk7", kIOMediaClass, {{kIOBSDNameKey, "disk7"}},
                               {{kIOMediaWholeKey, 1}, {kIOMediaSizeKey, size + 65536}}, {partition}};
        AttachFakeChildren(*service, {FakeRegistryNode{"fake:driver", kIOBlockStorageDriverClass, {}, {}, {whole}}});
        fRegistry->Plug(service);
    }

    // What the volume manager was asked, one "verb disk" each.
    std::vector<std::string> Requests() const { return fDisks.Requests(); }

    // A volume of its own at Path("vol"), for a tree read from a volume's
    // root; false (with the reason printed) where nothing can be mounted.
    bool MountScratchVolume() {
        RunCommand("mkdir -p '" + Path("vol") + "'");
        if (mount("kavor-test", Path("vol").c_str(), "tmpfs", 0, "size=256m") != 0) {
            std::printf("[  SKIPPED ] mounting a tmpfs needs root: %s\n", std::strerror(errno));
            return false;
        }
        fMounted = true;
        FSVolumeTable::Shared().Refresh();
        fVolume = TFSSpec(Path("vol").c_str()).GetVolume();
        return fVolume != 0;
    }

    // The builder's whole output.
    std::string Build(CBuilder& builder, const std::string& image) {
        int fd = open(Path(image).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        isotest::FileSectorizer sectorizer(fd, 2048);
        EXPECT_EQ(builder.Build(&sectorizer), noErr);
        sectorizer.Finish();
        close(fd);
        std::string bytes = ReadFile(image);
        EXPECT_EQ(bytes.size(), size_t(builder.GetNumSectors()) * 2048);
        return bytes;
    }

    short fVolume = 0;
    bool fMounted = false;
    DAMemoryVolumeManager fDisks;
    std::shared_ptr<FakeRegistrySource> fRegistry;
};
