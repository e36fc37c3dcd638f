// The forks the builder copies into the hard-disk cache before a write, and
// the volume built from the cache afterwards.
#include "../../support/ScratchFolderTest.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/CDiskCache.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/builders/iso/IsoImageWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DiskCacheWalkTest : public ScratchFolderTest {
protected:
    DiskCacheWalkTest() : ScratchFolderTest("cache-walk") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        WriteFile("Disc/big.bin", std::string(50000, 'B'));
        WriteFile("Disc/small.txt", std::string(3000, 's'));
        WriteFile("Disc/tiny.txt", "tiny");
        WriteMacForks(Path("Disc/tiny.txt"), "resource fork", 'TEXT', 'ttxt');
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr); // big.bin, small.txt, tiny.txt
        fBuilder.SetUseAppleExtensions(1);
        fBuilder.PrepareToBuild();
    }

    tISONode& Node(long index) { return *fBuilder.GetRoot()->GetNodePtr(index); }

    CISOBuilder fBuilder;
};

TEST_F(DiskCacheWalkTest, SmallForksAreCachedAndTheVolumeIsBuiltFromTheCacheUnchanged) {
    isotest::WriteImage(fBuilder, Path("direct.iso"));

    long bytes = -1, items = -1;
    fBuilder.CalculateHardDiskCacheSize(20000, &bytes, &items);
    EXPECT_EQ(items, 3) << "small.txt and both forks of tiny.txt";
    EXPECT_EQ(bytes, 3000 + 4 + 13);
    EXPECT_EQ(Node(2).dataCacheRef, 0u) << "counting caches nothing";

    {
        short volume = TFSSpec(Path("Disc").c_str()).GetVolume();
        auto cache = std::make_unique<CDiskCache>(volume, 8192, 20000);
        fBuilder.CacheToHardDisk(20000, nullptr);
        EXPECT_EQ(Node(1).dataCacheRef, 0u) << "big.bin is read from its file";
        EXPECT_NE(Node(2).dataCacheRef, 0u);
        EXPECT_NE(Node(3).dataCacheRef, 0u);
        EXPECT_NE(Node(3).resourceCacheRef, 0u);

        // The files change on disk after caching: what goes on the disc is
        // what was cached.
        WriteFile("Disc/small.txt", std::string(3000, 'X'));
        WriteFile("Disc/tiny.txt", "TINY");
        isotest::WriteImage(fBuilder, Path("cached.iso"));
    }
    std::string direct = ReadFile("direct.iso"), cached = ReadFile("cached.iso");
    ASSERT_EQ(direct.size(), cached.size());
    EXPECT_TRUE(direct == cached) << "the cached volume differs from the direct one";
    EXPECT_EQ(cached.find("TINY"), std::string::npos);
}

TEST_F(DiskCacheWalkTest, WithoutACacheNothingIsKeptAndResourceForksNeedAppleExtensions) {
    fBuilder.CacheToHardDisk(0, nullptr);
    EXPECT_EQ(Node(2).dataCacheRef, 0u) << "no cache is open";

    fBuilder.SetUseAppleExtensions(0);
    long bytes = 0, items = 0;
    fBuilder.CalculateHardDiskCacheSize(20000, &bytes, &items);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(bytes, 3000 + 4);
}

} // namespace
