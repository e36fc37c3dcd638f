/*
 * Exercises the track classes, the contents they carry and the chunks that travel between queues,
 * all in memory. Tracks get synthetic contents of a chosen size, and expectations compare the
 * type, mode and throughput derived from them. Where a track consults the current recorder, a
 * FakeRecorder is put in place for the length of the test and then asked what it received. The
 * chunk tests follow a chunk through its stack of destination queues, where the queue pushed last
 * is served first.
 */
#include "DiscTestSupport.h"

#include "src/disc/chunks/CChunk.h"
#include "src/disc/tracks/CCDITrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(TrackDataCodes, CodesWithoutAContentClassAreRefused) {
    // The delete matters only if a code is wrongly accepted; it then keeps the created content
    // from leaking while the check fails.
    for (short code : {short(0), short(-1), short(12), short(16), short(21), short(32000)})
        EXPECT_EQ(CodeOf([&] { delete UTrackData::CreateTrackData(code); }), -50) << code;
}

TEST(TrackDataCodes, ContentOfAnUnlistedClassHasNoCode) {
    TestContent content;
    EXPECT_EQ(CodeOf([&] { UTrackData::GetTrackDataType(&content); }), -50);
}

// Each row gives a type code with its expected sector size and write mode. Type 1 is audio and
// needs sound content; the others take the plain one.
TEST(Tracks, CreateTrackByTypeCode) {
    struct Case {
        short type;
        short sectorSize;
        short mode;
    } cases[] = {{1, 2352, 4}, {2, 2048, 1}, {6, 2352, 2}};
    for (auto c : cases) {
        CTrack* track = CTrack::CreateTrack(c.type, c.type == 1 ? static_cast<CTrackData*>(new TestAudioContent) : new TestContent);
        EXPECT_EQ(track->GetTrackType(), c.type);
        EXPECT_EQ(track->GetRealType(), c.type);
        EXPECT_EQ(track->GetSectorSize(), c.sectorSize);
        EXPECT_EQ(track->GetWriteTrackMode(), c.mode);
        EXPECT_TRUE(track->IsCopyProhibited());
        // The first byte is the length of the text. It starts as 9 so that a 0 afterwards proves
        // that GetISRC wrote it.
        unsigned char isrc[16] = {9};
        track->GetISRC(isrc);
        EXPECT_EQ(isrc[0], 0);
        delete track;
    }
    for (short type : {short(0), short(3), short(5), short(7)}) {
        // The content is on the stack, so a refused creation must not delete it.
        TestContent content;
        EXPECT_EQ(CodeOf([&] { CTrack::CreateTrack(type, &content); }), -50) << type;
    }
}

// With sectors of 2048 bytes the track presents itself as an ordinary data track, type 2 and mode
// 1; the two larger sizes give type 4 and mode 2. GetRealType stays 4 regardless.
TEST(Tracks, XATrackFollowsItsContent) {
    struct Case {
        short size;
        short type;
        short mode;
    } cases[] = {{2048, 2, 1}, {2336, 4, 2}, {2352, 4, 2}};
    for (auto c : cases) {
        CXATrack track(new TestContent(10, c.size));
        EXPECT_EQ(track.GetTrackType(), c.type);
        EXPECT_EQ(track.GetWriteTrackMode(), c.mode);
        EXPECT_EQ(track.GetRealType(), 4);
    }
}

// On audio the setting moves the write mode from 4 to 5 and back. A data track ignores the request
// altogether, so its mode stays 1 and the setting reads back as false.
TEST(Tracks, PreEmphasisOnlyOnAudio) {
    CCDROMTrack data(new TestContent);
    data.SetPreEmphasis(true);
    EXPECT_EQ(data.GetWriteTrackMode(), 1);
    EXPECT_FALSE(data.GetPreEmphasis());

    CCDDATrack audio(new TestAudioContent);
    audio.SetPreEmphasis(true);
    EXPECT_EQ(audio.GetWriteTrackMode(), 5);
    EXPECT_TRUE(audio.GetPreEmphasis());
    audio.SetPreEmphasis(false);
    EXPECT_EQ(audio.GetWriteTrackMode(), 4);
}

// Bytes per second are sector size times 75 sectors times speed: 2352 * 75 * 4 = 705600 and 2048 *
// 75 * 4 = 614400. Sectors of 2056 bytes are counted as 2048; taken in full they would give
// 616800.
TEST(Tracks, RequiredThroughput) {
    CCDDATrack audio(new TestAudioContent);
    CCDROMTrack data(new TestContent);
    CXATrack mode2(new TestContent(10, 2056));
    EXPECT_EQ(audio.CalcRequiredThroughput(4), 705600);
    EXPECT_EQ(data.CalcRequiredThroughput(4), 614400);
    EXPECT_EQ(mode2.CalcRequiredThroughput(4), 614400);
}

// Without a recorder the data track still has an answer, 30. A minimum of 32 blocks gives 64,
// twice the minimum, and a minimum of 100 gives 100, so both results are whole multiples of it.
TEST(Tracks, SectorsInBuffer) {
    CCDROMTrack data(new TestContent);
    CCDDATrack audio(new TestAudioContent);
    EXPECT_EQ(data.GetNumSectorsInBuffer(), 30);
    FakeRecorder recorder;
    StRecorder current(&recorder);
    EXPECT_EQ(data.GetNumSectorsInBuffer(), 30);
    EXPECT_EQ(audio.GetNumSectorsInBuffer(), 27);
    recorder.fMMC = false;
    recorder.fMinBlocks = 32;
    EXPECT_EQ(data.GetNumSectorsInBuffer(), 64);
    recorder.fMinBlocks = 100;
    EXPECT_EQ(audio.GetNumSectorsInBuffer(), 100);
}

// The track's class and sector size decide which recorder call is used. Sectors of 2336 bytes from
// an XA track go through the general Write with their own size, not through WriteXA.
TEST(Tracks, SectorsGoToTheRecorderByKind) {
    FakeRecorder recorder;
    StRecorder current(&recorder);
    char buffer[2352 * 2] = {};
    CCDROMTrack data(new TestContent);
    data.WriteSectors(buffer, 2);
    EXPECT_EQ(recorder.fLastWrite, "data");
    EXPECT_EQ(recorder.fLastSize, 2048);
    CCDITrack cdi(new TestContent(10, 2352));
    cdi.WriteSectors(buffer, 1);
    EXPECT_EQ(recorder.fLastWrite, "xa");
    CXATrack xa2336(new TestContent(10, 2336));
    xa2336.WriteSectors(buffer, 1);
    EXPECT_EQ(recorder.fLastWrite, "data");
    EXPECT_EQ(recorder.fLastSize, 2336);
}

// The swap happens in the caller's buffer, so it can be checked there after the write: 1 2 3 4
// becomes 2 1 4 3.
TEST(Tracks, AudioBytesSwappedForDrivesThatWantThem) {
    FakeRecorder recorder;
    recorder.fSwapAudio = true;
    StRecorder current(&recorder);
    std::vector<char> sector(2352);
    for (size_t i = 0; i < sector.size(); ++i)
        sector[i] = char(i + 1);
    CCDDATrack audio(new TestAudioContent);
    audio.WriteSectors(sector.data(), 1);
    EXPECT_EQ(recorder.fLastWrite, "audio");
    EXPECT_EQ(std::vector<char>(sector.begin(), sector.begin() + 4), (std::vector<char>{2, 1, 4, 3}));

    // In a run of 20 bytes the ones from 16 on are expected to stay in place. A whole sector has
    // no such rest, since 2352 is 147 * 16.
    char tail[20];
    for (int i = 0; i < 20; ++i)
        tail[i] = char(i);
    CCDDATrack::SwapSampleBytes(tail, 20);
    EXPECT_EQ(tail[16], 16);
    EXPECT_EQ(tail[17], 17);
}

// Both refused contents are on the stack, so a failed replacement must not take them over.
TEST(Tracks, AudioContentReplacedOnlyBySoundOfTheSameLength) {
    CCDDATrack audio(new TestAudioContent(500));
    TestAudioContent shorter(400);
    EXPECT_EQ(CodeOf([&] { audio.SetTrackData(&shorter); }), -50);
    TestContent notAudio(500);
    EXPECT_EQ(CodeOf([&] { audio.SetTrackData(&notAudio); }), -50);
    auto* same = new TestAudioContent(500);
    // Kept because replacing does not delete the former content; the caller has to, as is done
    // below.
    CTrackData* old = audio.GetTrackData();
    audio.SetTrackData(same);
    EXPECT_EQ(audio.GetTrackData(), same);
    delete old;
    CCDROMTrack data(new TestContent);
    EXPECT_EQ(CodeOf([&] { data.SetTrackData(nullptr); }), -50);
}

// Every colon is replaced, not just the first, and a name without one passes unchanged.
TEST(Tracks, TrackNameToFileName) {
    EXPECT_EQ(CTrack::TrackNameToFileName(TCFString("a:b:c")), TCFString("a-b-c"));
    EXPECT_EQ(CTrack::TrackNameToFileName(TCFString("plain")), TCFString("plain"));
}

// The first byte claims 20 characters. The stored length must be cut to the limit, or the copy
// would run past the track's room.
TEST(Tracks, LongISRCIsCutToItsRoom) {
    CCDROMTrack track(new TestContent);
    unsigned char isrc[32] = {20};
    std::memset(isrc + 1, 'A', 20);
    track.SetISRC(isrc);
    unsigned char out[32];
    track.GetISRC(out);
    EXPECT_EQ(out[0], CTrack::kMaxISRCLength);
}

// Negative split pauses become 0, while -1 as the track pause gives 150. Setting the value already
// in place is no change; 75 is, and raises the flag.
TEST(TrackContent, PausesAndChangedFlag) {
    TestContent content;
    content.SplitPauses(-1, -5);
    EXPECT_EQ(content.GetPauseBeforeTrack(), 0);
    EXPECT_EQ(content.GetPauseAfterTrack(), 0);
    content.SetTrackPause(-1);
    EXPECT_EQ(content.GetTrackPause(), 150);
    EXPECT_FALSE(content.WasChanged());
    content.SetTrackPause(150);
    EXPECT_FALSE(content.WasChanged());
    content.SetTrackPause(75);
    EXPECT_TRUE(content.WasChanged());
}

TEST(TrackContent, CDTextTitleDefaultsToTheName) {
    TestContent content(10, 2048, "Song");
    EXPECT_EQ(content.GetCDTextInfo(0), TCFString("Song"));
    EXPECT_TRUE(content.GetCDTextInfo(1).IsEmpty());
    EXPECT_TRUE(content.GetCDTextInfo(2).IsEmpty());
    content.SetCDTextInfo(1, TCFString("Artist"));
    EXPECT_TRUE(content.WasChanged());
    // Cleared so that the same text can be set again: an equal value must leave the flag down, and
    // so must field 5, which does not exist.
    content.RestoreChangedFlag(false);
    content.SetCDTextInfo(1, TCFString("Artist"));
    EXPECT_FALSE(content.WasChanged());
    content.SetCDTextInfo(5, TCFString("x"));
    EXPECT_FALSE(content.WasChanged());
}

TEST(TrackContent, ReadsNothingWithoutBackingStoreAndPassesTheChunkOn) {
    TestContent content(10);
    LXSharedQueue empty, full;
    CChunk chunk;
    ASSERT_TRUE(chunk.Allocate(4, 0));
    // The queue for the finished chunk is pushed last, so ReadChunk delivers there first and the
    // one for empty chunks stays below it.
    chunk.PushQueue(&empty);
    chunk.PushQueue(&full);
    chunk.ExpectSectors(0, 2, 10);
    content.ReadChunk(&chunk);
    // The content has nothing to read, yet the 2 expected sectors count as filled without an
    // error, so the chunk moves on.
    EXPECT_EQ(chunk.Filled(), 2);
    EXPECT_EQ(chunk.Error(), 0);
    EXPECT_EQ(full.GetSize(), 1);
    EXPECT_EQ(full.Next(LXTimeStamp::sNever), &chunk);
}

// Each pop takes the top queue off the stack and puts the chunk into it, so the order is the
// reverse of the pushes. A pop with nothing left does nothing.
TEST(Chunks, PopQueueDeliversThroughTheStack) {
    LXSharedQueue empty, full;
    CChunk chunk;
    chunk.PushQueue(&empty);
    chunk.PushQueue(&full);
    chunk.PopQueue();
    EXPECT_EQ(full.Next(LXTimeStamp::sNever), &chunk);
    chunk.PopQueue();
    EXPECT_EQ(empty.Next(LXTimeStamp::sNever), &chunk);
    chunk.PopQueue(); // empty stack: stays
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(full.IsEmpty());
}

// A null on top sends the chunk straight to the queue pushed first, passing over those between,
// and empties the stack.
TEST(Chunks, NullEntryReturnsToTheBottom) {
    LXSharedQueue empty, builder;
    CChunk chunk;
    chunk.PushQueue(&empty);
    chunk.PushQueue(&builder);
    chunk.PushQueue(nullptr);
    chunk.PopQueue();
    EXPECT_EQ(empty.Next(LXTimeStamp::sNever), &chunk);
    EXPECT_EQ(chunk.Depth(), 0);
    EXPECT_TRUE(builder.IsEmpty());
}

// Twelve pushes leave the depth at the limit; the surplus ones are dropped without a failure.
TEST(Chunks, StackStopsAtTenEntries) {
    LXSharedQueue queue;
    CChunk chunk;
    for (int i = 0; i < 12; ++i)
        chunk.PushQueue(&queue);
    EXPECT_EQ(chunk.Depth(), CChunk::kMaxDestinations);
}

} // namespace
