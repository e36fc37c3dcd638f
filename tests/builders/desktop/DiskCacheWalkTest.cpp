// The forks the builder copies into the hard-disk cache before a write, and
// the volume built from the cache afterwards.
#include "../../support/ScratchFolderTest.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOCacheReadPlan.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/CDiskCache.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/builders/iso/IsoImageWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace {

// Checks that forks copied into a disk cache before a write give the same volume as forks read
// straight from their files. The fixture adds a folder with files of 50000, 3000 and 4 bytes, the
// last with a 13-byte resource fork, to a builder, then sorts and prepares it, so that indexes 1
// to 3 follow the sorted names. The tests count the forks under a limit, cache them while a
// CDiskCache exists, and compare the images, the cache references on the nodes or the read-ahead
// plan.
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
    // The reference image has to be written now, while no cache is open and the files still hold
    // their first contents.
    isotest::WriteImage(fBuilder, Path("direct.iso"));

    // Starting from -1 shows that the call sets both totals and does not add to them.
    long bytes = -1, items = -1;
    fBuilder.CalculateHardDiskCacheSize(20000, &bytes, &items);
    EXPECT_EQ(items, 3) << "small.txt and both forks of tiny.txt";
    // 3017 bytes in all; the 50000 bytes of big.bin are over the limit of 20000.
    EXPECT_EQ(bytes, 3000 + 4 + 13);
    EXPECT_EQ(Node(2).dataCacheRef, 0u) << "counting caches nothing";

    {
        short volume = TFSSpec(Path("Disc").c_str()).GetVolume();
        // The cache is not passed to the builder, which finds the open one by itself. It therefore
        // has to exist before CacheToHardDisk, and it stays open until the second image is
        // written.
        auto cache = std::make_unique<CDiskCache>(volume, 8192, 20000);
        fBuilder.CacheToHardDisk(20000, nullptr);
        EXPECT_EQ(Node(1).dataCacheRef, 0u) << "big.bin is read from its file";
        EXPECT_NE(Node(2).dataCacheRef, 0u);
        EXPECT_NE(Node(3).dataCacheRef, 0u);
        EXPECT_NE(Node(3).resourceCacheRef, 0u);

        // The files change on disk after caching: what goes on the disc is
        // what was cached.
        WriteFile("Disc/small.txt", std::string(3000, 'X'));
        // Both files keep their lengths, so the image sizes still agree and a fork read from its
        // file would show up as different bytes.
        WriteFile("Disc/tiny.txt", "TINY");
        isotest::WriteImage(fBuilder, Path("cached.iso"));
    }
    std::string direct = ReadFile("direct.iso"), cached = ReadFile("cached.iso");
    ASSERT_EQ(direct.size(), cached.size());
    EXPECT_TRUE(direct == cached) << "the cached volume differs from the direct one";
    EXPECT_EQ(cached.find("TINY"), std::string::npos);
}

// The forks read ahead for the caching are the very forks it caches, in its
// order: also those above the limit that its counter lets in, and none that
// it leaves to be read from their files.
TEST_F(DiskCacheWalkTest, TheReadAheadPlanNamesTheForksTheWalkCaches) {
    CISOBuilder builder;
    ASSERT_EQ(mkdir(Path("Many").c_str(), 0755), 0);
    // Below the limit, just above it, far above it, in runs that let the
    // counter take some and refuse others.
    const size_t sizes[] = {100, 5000, 5000, 9000, 300, 17000, 6000, 6000, 6000, 6000, 6000, 6000, 200, 12000};
    // The 14 sizes repeat over 60 files, and three-digit numbers keep the name order equal to the
    // creation order. f105 gets 17000 bytes and, below, a resource fork of 4500.
    for (size_t i = 0; i < 60; ++i)
        WriteFile("Many/f" + std::to_string(100 + i), std::string(sizes[i % std::size(sizes)], char('a' + i % 26)));
    WriteMacForks(Path("Many/f105"), std::string(4500, 'r'), 'TEXT', 'ttxt');
    TCFString name("Many");
    ASSERT_EQ(builder.AddHFSNode(0, TFSSpec(Path("Many").c_str()), &name, 1, nullptr, nullptr), noErr);
    ASSERT_EQ(builder.SortByMacNames(0, 1), noErr);
    builder.SetUseAppleExtensions(1);
    builder.PrepareToBuild();

    using Fork = std::tuple<std::string, bool, long>;
    std::vector<Fork> cached;
    {
        short volume = TFSSpec(Path("Many").c_str()).GetVolume();
        CDiskCache cache(volume, 8192, 20000);
        long bytes = 0, items = 0;
        builder.CalculateHardDiskCacheSize(4096, &bytes, &items);
        builder.CacheToHardDisk(4096, nullptr);
        CISODir& root = *builder.GetRoot();
        for (long i = 1; i <= root.GetNumItems(); ++i) {
            const tISONode& node = *root.GetNodePtr(i);
            std::string file(reinterpret_cast<const char*>(node.fileRef.name) + 1, node.fileRef.name[0]);
            // The lists are compared in order, so a file's resource fork has to be noted before
            // its data fork, as the plan gives them.
            if (node.resourceCacheRef) cached.emplace_back(file, true, long(node.resourceLength));
            if (node.dataCacheRef) cached.emplace_back(file, false, long(node.dataLength.Lo32()));
        }
        ASSERT_EQ(long(cached.size()), items);
    }
    size_t aboveTheLimit = 0;
    for (const Fork& fork : cached)
        aboveTheLimit += std::get<2>(fork) > 4096;
    ASSERT_GT(aboveTheLimit, 0u) << "the counter let none in: the case proves less than it says";
    // There are 61 forks: 60 data forks and the resource fork of f105.
    ASSERT_LT(cached.size(), 61u) << "the counter refused none: the case proves less than it says";

    CISOCacheReadPlan plan(*builder.CreateLayout(), 4096, true);
    std::vector<Fork> planned;
    for (CForkReadPlan::Fork fork; plan.Next(fork);)
        planned.emplace_back(std::string(reinterpret_cast<const char*>(fork.spec.name) + 1, fork.spec.name[0]),
                             fork.resourceFork, long(fork.length.Value()));
    EXPECT_EQ(planned, cached);
}

TEST_F(DiskCacheWalkTest, WithoutACacheNothingIsKeptAndResourceForksNeedAppleExtensions) {
    fBuilder.CacheToHardDisk(0, nullptr);
    EXPECT_EQ(Node(2).dataCacheRef, 0u) << "no cache is open";

    // Without the extensions the 13-byte resource fork drops out: 3 forks of 3017 bytes become 2
    // of 3004.
    fBuilder.SetUseAppleExtensions(0);
    long bytes = 0, items = 0;
    fBuilder.CalculateHardDiskCacheSize(20000, &bytes, &items);
    EXPECT_EQ(items, 2);
    EXPECT_EQ(bytes, 3000 + 4);
}

} // namespace
