#include "src/disc/chunks/CChunk.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/images/sectors/CChunkSectorizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A stream of 7 sectors in chunks of 3, 3 and 1: each chunk is filled in
// place, passed on when full, and no chunk is taken after the last one.
TEST(ChunkSectorizer, FillsChunksInOrderAndStopsAtTheEnd) {
    LXSharedQueue empty, full;
    std::vector<std::unique_ptr<CChunk>> chunks;
    const long firsts[] = {10, 13, 16, 17};
    const long counts[] = {3, 3, 1, 3};
    for (int i = 0; i < 4; ++i) {
        chunks.push_back(std::make_unique<CChunk>());
        ASSERT_TRUE(chunks.back()->Allocate(3, 0));
        chunks.back()->ExpectSectors(firsts[i], counts[i], 17);
        chunks.back()->PushQueue(&full);
        empty.NextPut(chunks.back().get());
    }

    CChunkSectorizer sectorizer(&empty, 2048);
    EXPECT_EQ(sectorizer.GetCurrentSector(), 10);
    std::string data(7 * 2048, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i / 2048 + 1);
    sectorizer.CopyPtr(data.data(), 2048, 0); // one sector, then the rest
    sectorizer.CopyPtr(data.data() + 2048, long(data.size()) - 2048, 0);
    EXPECT_EQ(sectorizer.GetCurrentSector(), 17);

    ASSERT_EQ(full.GetSize(), 3);
    EXPECT_EQ(empty.GetSize(), 1);
    long sector = 0;
    for (int i = 0; i < 3; ++i) {
        auto* chunk = static_cast<CChunk*>(full.Next(LXTimeStamp::sNever));
        ASSERT_EQ(chunk, chunks[size_t(i)].get());
        EXPECT_EQ(chunk->Filled(), counts[i]);
        for (long s = 0; s < chunk->Filled(); ++s, ++sector)
            EXPECT_EQ(chunk->Sectors()[s * 2048], char(sector + 1)) << sector;
    }
}
