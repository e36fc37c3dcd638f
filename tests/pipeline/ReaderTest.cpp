// The reader threads: how a track and a whole disc are cut into chunks, the
// gaps and padding of a disc written at once, the wait for a track's last
// chunk, and what becomes of read failures.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/threads/LXThread.h"

#include <utility>

namespace {

using namespace pipetest;

class ReaderTest : public PipelineTest {
protected:
    // The next filled chunk, or null when none came in time.
    static CChunk* NextFull(CChunks& pool) {
        return static_cast<CChunk*>(pool.GetFullQueue()->Next(LXTimeStamp::FromNowMilliseconds(20000)));
    }
    static void Recycle(CChunk* chunk) {
        chunk->Clear();
        chunk->PopQueue();
    }
};

TEST_F(ReaderTest, ATrackOf28SectorsComesInChunksOf25And3) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 28, 2352);
    ASSERT_EQ(track->GetNumSectorsInBuffer(), 27);
    CDiscChunks pool(27, 4);
    long sectors = 0;
    CTrackReader::CreateTrackReader(track, nullptr, false, &sectors);
    EXPECT_EQ(sectors, 28);
    std::vector<std::pair<long, long>> chunks;
    std::string data;
    for (long done = 0; done < 28;) {
        CChunk* chunk = NextFull(pool);
        ASSERT_NE(chunk, nullptr);
        chunks.emplace_back(chunk->FirstSector(), chunk->Filled());
        EXPECT_EQ(chunk->SectorSize(), 2352);
        data.append(chunk->Sectors(), size_t(chunk->Filled()) * 2352);
        done += chunk->Filled();
        Recycle(chunk);
    }
    EXPECT_EQ(chunks, (std::vector<std::pair<long, long>>{{0, 25}, {25, 3}}));
    EXPECT_EQ(data, TrackBytes(1, 28, 2352));
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_TRUE(pool.IsReaderDone());
}

TEST_F(ReaderTest, ADiscStreamIsPregapTrackPostGapAndPaddingToTheDiscSize) {
    struct Case {
        long sectors;
        long trailing; // post-gap and padding
    };
    for (const Case& c : {Case{200, 250}, Case{100, 350}, Case{1000, 150}}) {
        fRecorder.fSectors.clear();
        PipelineDisc disc;
        AddSyntheticTrack(disc, c.sectors);
        disc.AdjustTrackPauses(false);
        CDiscChunks pool(&disc, 1024 * 1024);
        auto* reader = new CDiscReader(&disc, false);
        EXPECT_EQ(reader->GetEnd(), disc.CalcDiscSize(true, false) + 150);
        long stream = disc.CalcDiscSize(true, false) + 150;
        EXPECT_EQ(stream, 150 + c.sectors + c.trailing);
        reader->Resume();
        fRecorder.Consume(stream, nullptr);
        EXPECT_TRUE(NoThreadLeft());
        ASSERT_EQ(fRecorder.SectorCount(), stream);
        fRecorder.fOrigin = 150;
        EXPECT_EQ(fRecorder.Image(-150, 150), std::string(150 * 2048, '\0'));
        EXPECT_EQ(fRecorder.Image(0, c.sectors), TrackBytes(1, c.sectors, 2048));
        EXPECT_EQ(fRecorder.Image(c.sectors, c.trailing), std::string(size_t(c.trailing) * 2048, '\0'));
        EXPECT_EQ(pool.GetEmptyQueue()->GetSize(), pool.GetChunkCount());
    }
}

TEST_F(ReaderTest, TheDiscReaderStartsOnceThePoolIsFullEnough) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 5000);
    disc.AdjustTrackPauses(false);
    CDiscChunks pool(&disc, 2352 * 30 * 20); // 20 chunks: the writer may start at 17 full
    long stream = disc.CalcDiscSize(true, false) + 150;
    EXPECT_FALSE(UCacheSupport::IsCaching());
    CDiscReader::CreateDiscReader(&disc, nullptr, false);
    long percent = 0;
    EXPECT_TRUE(pool.FullQueueIsFull(percent));
    EXPECT_GE(pool.GetFullQueue()->GetSize(), 17);
    EXPECT_FALSE(UCacheSupport::IsCaching());
    fRecorder.Consume(stream, nullptr);
    EXPECT_TRUE(NoThreadLeft());
}

TEST_F(ReaderTest, FillingTheCacheStopsWhenTheUserCancels) {
    CDiscChunks pool(30, 10); // nobody fills it
    RecordingPane pane;
    pane.fCancel = true;
    try {
        UCacheSupport::FillRAMCache(&pane);
        ADD_FAILURE() << "the fill went on";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_FALSE(UCacheSupport::IsCaching());
}

// Fills its chunks on a thread of its own, slowly, as a file-system builder
// does; the next track may start only once all of them reached the pool.
class AsyncContent : public SyntheticContent {
public:
    AsyncContent(long sectors, long track, AsyncContent* previous)
        : SyntheticContent(sectors, 2048, track), fPrevious(previous) {}
    void ReadChunk(CChunk* chunk) override {
        if (fChunks++ == 0) {
            fPreviousWasComplete = !fPrevious || fPrevious->fDelivered == fPrevious->fChunks;
            StartFiller();
        }
        chunk->PushQueue(&fQueue);
        chunk->PopQueue();
    }
    void StartFiller() {
        fFiller = threadtest::StartThread([this] {
            long done = 0;
            while (done < fSectors) {
                auto* chunk = static_cast<CChunk*>(fQueue.Next(LXTimeStamp::FromNowMilliseconds(20000)));
                if (!chunk) return;
                LXThreadSleep(2);
                ReadSectors(chunk->Sectors(), chunk->Count());
                chunk->SetFilled(chunk->Count());
                chunk->SetSectorSize(2048);
                done += chunk->Count();
                ++fDelivered;
                chunk->PopQueue();
            }
        });
    }

    AsyncContent* fPrevious;
    LXSharedQueue fQueue;
    std::atomic<long> fChunks{0};
    std::atomic<long> fDelivered{0};
    std::atomic<bool> fPreviousWasComplete{false};
    SInt32 fFiller = 0;
};

TEST_F(ReaderTest, TheNextTrackStartsOnceTheLastChunkOfATrackArrived) {
    PipelineDisc disc;
    auto* first = new AsyncContent(400, 1, nullptr);
    auto* second = new AsyncContent(400, 2, first);
    disc.AddTrack(new CXATrack(first), 32000);
    disc.AddTrack(new CXATrack(second), 32000);
    disc.AdjustTrackPauses(false);
    CDiscChunks pool(&disc, 8 * 1024 * 1024);
    long stream = disc.CalcDiscSize(true, false) + 150;
    (new CDiscReader(&disc, false))->Resume();
    fRecorder.Consume(stream, nullptr);
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_EQ(first->fDelivered, first->fChunks);
    EXPECT_GT(second->fChunks, 0);
    EXPECT_TRUE(second->fPreviousWasComplete);
}

TEST_F(ReaderTest, AFailureOnTheFirstChunkEndsTheReaderALaterOneTravelsInItsChunk) {
    TestDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 100);
    CDiscChunks pool(30, 6);

    ContentOf(track)->fFailingSector = 40; // in the second chunk
    CTrackReader::CreateTrackReader(track, nullptr, false, nullptr);
    std::vector<short> errors;
    for (long done = 0; done < 100;) {
        CChunk* chunk = NextFull(pool);
        ASSERT_NE(chunk, nullptr);
        errors.push_back(chunk->Error());
        done += chunk->Filled();
        Recycle(chunk);
    }
    EXPECT_EQ(errors, (std::vector<short>{0, -36, 0, 0}));
    EXPECT_TRUE(NoThreadLeft());
    EXPECT_FALSE(fAlerts.AnyTextContains("-36"));

    ContentOf(track)->fFailingSector = 0;
    CTrackReader::CreateTrackReader(track, nullptr, false, nullptr);
    EXPECT_TRUE(NoThreadLeft()); // the reader ended on its failure
    EXPECT_TRUE(pool.IsReaderDone());
    EXPECT_TRUE(fAlerts.AnyTextContains("-36"));
    CChunk* chunk = NextFull(pool); // sent on unfilled
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->Filled(), 0);
    Recycle(chunk);
}

} // namespace
