/*
 * Feeds the AIFF writer from a queue of filled chunks and checks the file it leaves, the progress
 * it reports and the return of the chunks. Queue fills a chunk, notes its bytes in fBytes, names
 * fEmpty as the queue to go back to and puts it in fFull. All chunks are queued before the writer
 * runs, so the tests need no second thread.
 */
#include "src/audio/soundfiles/CAIFFFile.h"
#include "src/audio/soundfiles/UAIFFWriter.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "tests/audio/SoundFileFixture.h"

namespace {

constexpr long kSector = 2352;

class CountingProgress : public CProgressIndicator {
public:
    void UpdateProgress(long amount) override { fTotal += amount; }
    long fTotal = 0;
};

class AIFFWriterTest : public SoundFileTest {
protected:
    // The queues pass bare pointers around, so the fixture frees the chunks, wherever they ended
    // up.
    ~AIFFWriterTest() override {
        for (CChunk* chunk : fChunks) delete chunk;
    }

    // A full chunk of sectors whose samples count up, and whose empty queue
    // is fEmpty.
    void Queue(long sectors, short error = 0) {
        auto* chunk = new CChunk;
        // Noted before Allocate, so that the chunk is freed even if that assertion ends the
        // helper.
        fChunks.push_back(chunk);
        ASSERT_TRUE(chunk->Allocate(sectors, 0));
        for (long i = 0; i < sectors * kSector; ++i) chunk->Sectors()[i] = char(fBytes.size() * 7 + i % 13);
        fBytes.append(chunk->Sectors(), size_t(sectors * kSector));
        chunk->SetFilled(sectors);
        chunk->SetError(error);
        chunk->PushQueue(&fEmpty);
        fFull.NextPut(chunk);
    }

    LXSharedQueue fFull, fEmpty;
    std::vector<CChunk*> fChunks;
    std::string fBytes;
};

} // namespace

TEST_F(AIFFWriterTest, ThreeSectorsReadBackBySox) {
    Queue(2);
    Queue(1);
    CountingProgress progress;
    UAIFFWriter::WriteAIFFFile(fFull, Spec("out.aiff"), 3, &progress, false);
    std::string file = ReadFile("out.aiff");
    // 54 header bytes and 3 * 2352 = 7056 sample bytes.
    ASSERT_EQ(file.size(), 7110u);
    EXPECT_EQ(ReadBE32(file.data() + 4), 7102u);
    // The frame count, at 12 + 8 + 2: 3 * 588 = 1764.
    EXPECT_EQ(ReadBE32(file.data() + 22), 1764u);
    // The sample chunk's length: 7056 and the 8 bytes of its two leading words.
    EXPECT_EQ(ReadBE32(file.data() + 42), 7064u);
    EXPECT_EQ(file.substr(54), fBytes);
    EXPECT_EQ(Soxi("-s", "out.aiff"), 1764);
    EXPECT_EQ(Soxi("-r", "out.aiff"), 44100);
    EXPECT_EQ(SoxSamples("out.aiff"), fBytes);
    EXPECT_EQ(progress.fTotal, 3);
    // Every chunk went back to be refilled, emptied.
    EXPECT_EQ(fEmpty.GetSize(), 2);
    EXPECT_EQ(fChunks[0]->Filled(), 0);
    EXPECT_EQ(Spec("out.aiff").GetFileType(), OSType('AIFF'));
    // And it reads as the program's own AIFF.
    tSoundInfo info;
    Int64 length;
    ASSERT_TRUE(CAIFFFile::IsValidAIFFFile(Spec("out.aiff"), info, length));
    EXPECT_EQ(length, Int64(3 * kSector));
}

TEST_F(AIFFWriterTest, BareSectorsWithoutHeader) {
    Queue(2);
    UAIFFWriter::WriteAIFFFile(fFull, Spec("out.raw"), 2, nullptr, true);
    EXPECT_EQ(ReadFile("out.raw"), fBytes);
}

TEST_F(AIFFWriterTest, ReplacesAnOlderFile) {
    // Longer than the new file, so leftover bytes would show in the size.
    WriteFile("out.aiff", std::string(100000, 'z'));
    Queue(1);
    UAIFFWriter::WriteAIFFFile(fFull, Spec("out.aiff"), 1, nullptr, false);
    EXPECT_EQ(ReadFile("out.aiff").size(), size_t(54 + kSector));
}

TEST_F(AIFFWriterTest, AChunkWithAnErrorLeavesNoFile) {
    Queue(1);
    Queue(1, -36);
    // Three sectors are asked for and two are queued, so the error must end the writing before a
    // wait for the third.
    EXPECT_EQ(CodeOf([&] { UAIFFWriter::WriteAIFFFile(fFull, Spec("out.aiff"), 3, nullptr, false); }), -36);
    EXPECT_FALSE(Exists("out.aiff"));
    EXPECT_FALSE(Exists("._out.aiff"));
    // The failed chunk goes back to its queue as well as the good one.
    EXPECT_EQ(fEmpty.GetSize(), 2);
}
