// The chunk pool: its size from the disc and the RAM cache, the writer's
// start mark, the last-chunk signal and the cut of ranges into chunks.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/disc/chunks/CChunkReader.h"
#include "src/disc/chunks/LFullQueue.h"

namespace {

using namespace pipetest;

// A track that asks for a given number of sectors per buffer.
class SizedTrack : public CCDROMTrack {
public:
    // The track answers with this number whatever its content is, so a test can choose the size of
    // the chunks directly.
    SizedTrack(long sectors) : CCDROMTrack(new TestContent(100)), fSectors(sectors) {}
    long GetNumSectorsInBuffer() override { return fSectors; }
    long fSectors;
};

class ChunkPoolTest : public PipelineTest {};

TEST_F(ChunkPoolTest, ChunksCoverTheCacheWithTheLargestBufferAndTwoSpareSectors) {
    // 10 MB is 4458.2 sectors of 2352 bytes, so 4459. In chunks of 30 that is 148.6, rounded up to
    // 149; in chunks of 27 it is 165.1, so 166. One byte more than 60 sectors needs a 61st and
    // with it a third chunk.
    struct Case {
        short sectorSize;
        long bytes;
        long chunks;
        long sectors;
    };
    // ceil(bytes / 2352) sectors in chunks of c, rounded up.
    for (const Case& c : {Case{2048, 10 * 1024 * 1024, 149, 30}, Case{2352, 10 * 1024 * 1024, 166, 27},
                          Case{2048, 2352 * 60, 2, 30}, Case{2048, 2352 * 60 + 1, 3, 30}}) {
        TestDisc disc;
        AddSyntheticTrack(disc, 100, c.sectorSize);
        CDiscChunks pool(&disc, c.bytes);
        EXPECT_EQ(pool.GetChunkCount(), c.chunks) << c.bytes;
        EXPECT_EQ(pool.GetSectorsPerChunk(), c.sectors);
        // Chunks are numbered from 1. The two spare sectors add to a chunk's capacity but count
        // neither in the sectors per chunk nor in the buffer size.
        EXPECT_EQ(pool.NthChunk(1)->Capacity(), c.sectors + 2);
        EXPECT_EQ(pool.GetEmptyQueue()->GetSize(), c.chunks);
        EXPECT_EQ(pool.GetBufferSize(), c.sectors * c.chunks * 2352);
        EXPECT_EQ(CDiscChunks::cChunks, &pool);
    }
    // Each pool ended with its pass through the loop and took the shared pointer with it.
    EXPECT_EQ(CDiscChunks::cChunks, nullptr);
}

TEST_F(ChunkPoolTest, TheLargestBufferOfAnyTrackSizesTheChunks) {
    TestDisc disc;
    disc.AddTrack(new SizedTrack(30), 32000);
    // The largest track stands in the middle, so taking the first or the last one would not pass.
    disc.AddTrack(new SizedTrack(64), 32000);
    disc.AddTrack(new SizedTrack(27), 32000);
    EXPECT_EQ(CDiscChunks::CalculateMaxChunkSize(&disc), 64);
    CDiscChunks pool(&disc, 64 * 2352 * 3);
    EXPECT_EQ(pool.GetChunkCount(), 3);
    EXPECT_EQ(pool.NthChunk(3)->Capacity(), 66);
}

TEST_F(ChunkPoolTest, ADiscWithoutSectorsPerBufferIsRefusedBeforeAnyDivision) {
    TestDisc empty;
    TestDisc zero;
    zero.AddTrack(new SizedTrack(0), 32000);
    for (TestDisc* disc : {&empty, &zero}) {
        try {
            CDiscChunks pool(disc, 1024 * 1024);
            ADD_FAILURE() << "a pool was made";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -50);
        }
    }
    // C++ runs no destructor for an object whose constructor threw, so the constructor itself must
    // not leave the shared pointer on a pool that was not made.
    EXPECT_EQ(CDiscChunks::cChunks, nullptr);
}

TEST_F(ChunkPoolTest, FewerThanTwoChunksIsOutOfMemory) {
    TestDisc disc;
    AddSyntheticTrack(disc, 100);
    try {
        // 30 sectors fill a single chunk, one less than the smallest pool allowed.
        CDiscChunks pool(&disc, 2352 * 30);
        ADD_FAILURE() << "a pool of one chunk was made";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -108);
    }
}

TEST_F(ChunkPoolTest, TheWriterStartsAtNineTenthsWhileTheReaderWorks) {
    // The percentage is measured against the mark, not the whole pool. For 20 chunks the mark is
    // 17, and 16 full ones give 94; for 10 it is 8, and 7 give 87. With 2 chunks the mark is 0, so
    // the pool counts as full before anything is queued.
    struct Case {
        long chunks;
        long full;
        bool isFull;
        long percent;
    };
    // mark = chunks x 9 / 10 - 1
    for (const Case& c : {Case{20, 16, false, 94}, Case{20, 17, true, 100}, Case{10, 7, false, 87},
                          Case{10, 8, true, 100}, Case{2, 0, true, 100}}) {
        CDiscChunks pool(30, c.chunks);
        for (long i = 0; i < c.full; ++i)
            pool.GetFullQueue()->NextPut(pool.GetEmptyQueue()->Next(LXTimeStamp::sNever));
        long percent = -1;
        EXPECT_EQ(pool.FullQueueIsFull(percent), c.isFull) << c.chunks << " " << c.full;
        EXPECT_EQ(percent, c.percent);
    }
}

TEST_F(ChunkPoolTest, OnceTheReaderIsDoneEveryChunkNotEmptyCounts) {
    CDiscChunks pool(30, 10);
    long percent = 0;
    pool.SetReaderDone(true);
    EXPECT_TRUE(pool.FullQueueIsFull(percent)); // all empty
    EXPECT_EQ(percent, 100);
    // Two chunks are now in neither queue. The pool counts as full again when only one is, though
    // a single full chunk is far below the mark of 8 that holds while the reader works.
    auto* writing = pool.GetEmptyQueue()->Next(LXTimeStamp::sNever);
    auto* filling = pool.GetEmptyQueue()->Next(LXTimeStamp::sNever);
    EXPECT_FALSE(pool.FullQueueIsFull(percent)); // one being filled, none full
    pool.GetFullQueue()->NextPut(filling);
    EXPECT_TRUE(pool.FullQueueIsFull(percent)); // all but the one being written
    pool.GetEmptyQueue()->NextPut(writing);
}

TEST_F(ChunkPoolTest, ChunksTravelTheirStackOfDestinations) {
    CDiscChunks pool(30, 2);
    LXSharedQueue* empty = pool.GetEmptyQueue();
    LXSharedQueue* full = pool.GetFullQueue();
    auto* chunk = static_cast<CChunk*>(empty->Next(LXTimeStamp::sNever));
    // The queue pushed last is the first destination, so the way back to the empty queue goes in
    // before the full queue.
    chunk->PushQueue(empty);
    chunk->PushQueue(full);
    chunk->ExpectSectors(0, 10, 100);
    chunk->PopQueue();
    EXPECT_EQ(full->GetSize(), 1);
    EXPECT_EQ(full->Next(LXTimeStamp::sNever), chunk);
    chunk->PopQueue();
    EXPECT_EQ(empty->GetSize(), 2);
    chunk = static_cast<CChunk*>(empty->Next(LXTimeStamp::sNever));
    chunk->PopQueue(); // an empty stack keeps the chunk where it is
    EXPECT_EQ(empty->GetSize(), 1);
    empty->NextPut(chunk);
}

TEST_F(ChunkPoolTest, TheChunkHoldingARangesLastSectorSignalsThePool) {
    CDiscChunks pool(30, 3);
    LFullQueue* full = static_cast<LFullQueue*>(pool.GetFullQueue());
    auto* first = static_cast<CChunk*>(pool.GetEmptyQueue()->Next(LXTimeStamp::sNever));
    auto* last = static_cast<CChunk*>(pool.GetEmptyQueue()->Next(LXTimeStamp::sNever));
    // The arguments are the first sector, the count and the length of the range: 0 + 30 falls
    // short of 40, while 30 + 10 reaches it and marks the last chunk.
    first->ExpectSectors(0, 30, 40);
    last->ExpectSectors(30, 10, 40);
    full->NextPut(first);
    full->NextPut(last);
    pool.WaitLastChunkRead(); // returns: one signal, from the last chunk
    // The wait above used up the one signal, so a second wait has to block until the signal given
    // by hand below. It runs on a thread of its own so that the test can go on and give that
    // signal.
    std::atomic<bool> waited{false};
    SInt32 id = threadtest::StartThread([&] {
        pool.WaitLastChunkRead();
        waited = true;
    });
    LXThreadSleep(20);
    EXPECT_FALSE(waited); // the first chunk gave no signal
    pool.SignalLastChunkRead();
    EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::Ended(id); }));
    EXPECT_TRUE(waited);
    while (!full->IsEmpty())
        pool.GetEmptyQueue()->NextPut(full->Next(LXTimeStamp::sNever));
}

TEST_F(ChunkPoolTest, NoChunkLeavesASingleSectorForTheNext) {
    CDiscChunks pool(27, 2);
    CChunk* chunk = pool.NthChunk(1);
    struct Case {
        long remaining;
        long wanted;
        long taken;
    };
    // Taking 27 of 28 would leave one sector, so two fewer are taken and 3 remain; in the same way
    // 11 with 10 wanted gives 8. Leaving two is fine, as 29 shows. A wanted count of 0 means as
    // many as the chunk is meant for, and a range of one sector is still taken.
    for (const Case& c : {Case{28, 27, 25}, Case{3, 27, 3}, Case{27, 27, 27}, Case{29, 0, 27}, Case{28, 0, 25},
                          Case{1, 27, 1}, Case{40, 10, 10}, Case{11, 10, 8}})
        EXPECT_EQ(CChunkReader::SectorsForChunk(c.remaining, c.wanted, chunk), c.taken) << c.remaining;
}

TEST_F(ChunkPoolTest, ASmallCacheIsUsedOnlyWhenTheUserAgrees) {
    CDiscChunks pool(30, 2); // 141,120 bytes
    // Four fifths of 176400 is 141120, so the limit itself passes without an alert.
    EXPECT_TRUE(CDiscChunks::CheckCacheSize(&pool, 176400)); // exactly four fifths
    EXPECT_TRUE(fAlerts.Shown().empty());

    // With no answer queued the alert counts as declined; answer 1 is the one that agrees.
    EXPECT_FALSE(CDiscChunks::CheckCacheSize(&pool, 1024 * 1024)); // declined
    fUser.QueueAnswer(1);
    EXPECT_TRUE(CDiscChunks::CheckCacheSize(&pool, 1024 * 1024));
    std::vector<AlertRequest> shown = fAlerts.Shown();
    // Both alerts come from the 1 MB checks, and the text names the size asked for, not the
    // smaller one the pool has.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].alertID, 523);
    EXPECT_EQ(shown[0].defaultItem, 2);
    EXPECT_NE(shown[0].texts.at(0).find("1 MB"), std::string::npos) << shown[0].texts.at(0);
}

} // namespace
