// A builder announces its size before it builds (the image file is made that
// large, the recorder reserves that many sectors, the volume descriptor says
// so); a build that emits another number of sectors must fail, not end well.
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/images/sectors/CSectorizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Only counts what it is given.
class CountingSectorizer : public CSectorizer {
public:
    CountingSectorizer() : CSectorizer(nullptr, 16, 2048), fStorage(16 * 2352) { fBuffer = fStorage.data(); }

protected:
    void OutputSectors(char*, long) override {}

private:
    std::vector<char> fStorage;
};

// Emits its file data short (drift < 0: none of it) or with drift sectors too
// many.
class DriftingBuilder : public CISOBuilder {
public:
    explicit DriftingBuilder(long drift) : fDrift(drift) {}
    void BuildFileData(CSectorizer* sectorizer) override {
        if (fDrift < 0) return;
        CISOBuilder::BuildFileData(sectorizer);
        sectorizer->WriteNullBlocks(fDrift, 0);
    }

private:
    long fDrift;
};

void AddTree(CISOBuilder& builder) {
    builder.SetNaming(3);
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("VOL"), nullptr, &root), 0);
    Handle data = NewHandle(5000);
    std::memset(*data, 'd', 5000);
    ASSERT_EQ(builder.AddMemoryFile(0, TCFString("data.bin"), data, 1, nullptr), 0);
    builder.UpdateNames(0, 1);
}

} // namespace

TEST(SectorAccounting, ABuildOfAnotherSizeThanAnnouncedFails) {
    struct Case {
        const char* what;
        long drift;
        bool fails;
    };
    const Case cases[] = {
        {"as announced", 0, false},
        {"file data left out", -1, true},
        {"one sector more", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriftingBuilder builder(c.drift);
        AddTree(builder);
        builder.PrepareToBuild();
        ASSERT_GT(builder.GetNumSectors(), 18);
        CountingSectorizer sectorizer;
        try {
            EXPECT_EQ(builder.Build(&sectorizer), noErr);
            EXPECT_FALSE(c.fails) << "built " << sectorizer.GetCurrentSector() << " of "
                                  << builder.GetNumSectors();
            EXPECT_EQ(sectorizer.GetCurrentSector(), builder.GetNumSectors());
        } catch (const LException& e) {
            EXPECT_TRUE(c.fails) << e.what();
            EXPECT_EQ(e.GetErrorCode(), CBuilder::kSectorCountErr);
            EXPECT_NE(std::string(e.what()).find("announced"), std::string::npos) << e.what();
        }
    }
}

// The pregap is written before the volume and is not one of its sectors.
TEST(SectorAccounting, APregapIsNotCounted) {
    CISOBuilder builder;
    AddTree(builder);
    builder.SetWritePregap(1);
    builder.PrepareToBuild();
    CountingSectorizer sectorizer;
    EXPECT_EQ(builder.Build(&sectorizer), noErr);
    EXPECT_EQ(sectorizer.GetCurrentSector(), builder.GetNumSectors());
}
