// The builder base: image files sized in 64 bits, and hard-disk caching that
// must be calculated before it is filled.
#include "../../support/ScratchFolderTest.h"
#include "files/Files.h"
#include "src/builders/CBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <gtest/gtest.h>

namespace {
// A builder of a given sector count that emits nothing. Its DoDiskCache notes the arguments before
// passing them to the base, so a test sees what the public caching methods hand down.
class SizedBuilder : public CBuilder {
public:
    explicit SizedBuilder(long sectors) : fSectors(sectors) {}
    long GetNumSectors() override { return fSectors; }
    void PrepareToBuild() override {}
    OSErr Build(CSectorizer*) override { return noErr; }
    OSType GetImageFileType() override { return 'iImg'; }
    void DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items) override {
        ++fCalls;
        fLastLimit = itemLimit;
        fLastCalculateOnly = calculateOnly;
        CBuilder::DoDiskCache(itemLimit, calculateOnly, bytes, items);
    }

    long fSectors;
    int fCalls = 0;
    long fLastLimit = 0;
    // 9 is neither 0 nor 1, so a call that did not come cannot pass for either.
    unsigned char fLastCalculateOnly = 9;
};

class BuilderBaseTest : public ScratchFolderTest {
protected:
    BuilderBaseTest() : ScratchFolderTest("builder-base") {}
};
} // namespace

TEST_F(BuilderBaseTest, ImageFilesOfDVDSizeAreSizedWhole) {
    WriteFile("image.iso", "old contents");
    // 3,000,000 sectors of 2048 bytes: more than 4 GiB.
    SizedBuilder builder(3000000);
    EXPECT_EQ(builder.GetImageFileSize(), Int64(6144000000LL));
    short fork = builder.CreateImageFile(TFSSpec(Path("image.iso").c_str()));
    // 0 stands for no fork; the size checks below need an open one.
    ASSERT_NE(fork, 0);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 6144000000LL);
    EXPECT_EQ(FSCloseFork(fork), noErr);
    // The type is the one the builder answers from GetImageFileType, set although the file existed
    // before.
    EXPECT_EQ(TFSSpec(Path("image.iso").c_str()).GetFileType(), OSType('iImg'));
}

TEST_F(BuilderBaseTest, CachingNeedsTheCalculatedLimit) {
    SizedBuilder builder(10);
    long bytes = -1, items = -1;
    builder.CalculateHardDiskCacheSize(10000, &bytes, &items);
    EXPECT_EQ(builder.fLastLimit, 4096); // the smaller of the limit and the item limit
    EXPECT_EQ(builder.fLastCalculateOnly, 1);
    // Both started at -1, so the zeros show that the calculation wrote them.
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(items, 0);
    try {
        // 5000 is not the limit that was calculated for, so the call must throw before it reaches
        // DoDiskCache; the call count staying at 1 shows that.
        builder.CacheToHardDisk(5000, nullptr);
        ADD_FAILURE() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    EXPECT_EQ(builder.fCalls, 1);
    // The same limit as in the calculation: now the filling pass runs, with calculateOnly 0.
    builder.CacheToHardDisk(10000, nullptr);
    EXPECT_EQ(builder.fCalls, 2);
    EXPECT_EQ(builder.fLastCalculateOnly, 0);
    EXPECT_EQ(builder.GetProgressIndicator(), nullptr);
}
