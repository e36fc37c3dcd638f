/*
 * Serves chunks out of one block of memory: a window of consecutive source chunks with three
 * chunks of zeros on either side. DerefChunk decides where the window must lie, MoveWindowTo
 * shifts what is still useful, and Fill reads the rest from the source. Read copies frames out
 * through DerefChunk, so both share the window, and a returned address holds its chunk only until
 * the window next moves.
 */
#include "src/audio/samples/CSoundChunkyInputBuffer.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>

CSoundChunkyInputBuffer::CSoundChunkyInputBuffer(const TRackPtr<CSoundPullSocket>& source, SInt32 chunksInWindow,
                                                 SInt32 chunkFrames)
    : CSoundPullSocket(*source), fSource(source), fTotalFrames(source->GetFrameCount()),
      fFrameBytes(source->GetFrameSize()),
      // The filter looks at a chunk and both neighbours: the window must hold three.
      fWindowChunks(std::max<SInt32>(chunksInWindow, 3)), fChunkFrames(chunkFrames) {
    if (chunkFrames <= 0 || fFrameBytes <= 0) LException::Throw(-50);
    fChunkBytes = size_t(fChunkFrames) * size_t(fFrameBytes);
    fSourceChunks = fTotalFrames == kUnknownLength ? kUnknownChunks : ChunksOf(fTotalFrames);
    fBuffer.assign(fChunkBytes * size_t(fWindowChunks + 2 * kMarginChunks), 0);
    // Reads the source at once, and must come after the chunk count is set, because a short read
    // lowers that count.
    Fill(0, 0, fWindowChunks);
}

SInt32 CSoundChunkyInputBuffer::ChunksOf(SInt32 frames) const {
    return SInt32((SInt64(frames) + fChunkFrames - 1) / fChunkFrames);
}

void CSoundChunkyInputBuffer::Fill(SInt32 windowIndex, SInt32 firstChunk, SInt32 count) {
    UInt8* target = ChunkAddress(windowIndex);
    const SInt64 position = SInt64(firstChunk) * fChunkFrames;
    SInt64 wanted = SInt64(count) * fChunkFrames;
    if (fTotalFrames != kUnknownLength) wanted = std::clamp<SInt64>(fTotalFrames - position, 0, wanted);
    SInt32 got = 0;
    if (wanted > 0) got = std::max<SInt32>(fSource->Read(target, SInt32(wanted), SInt32(position)), 0);
    // A reused slot still holds an older chunk's samples, so whatever was not delivered is
    // cleared.
    std::memset(target + size_t(got) * fFrameBytes, 0, size_t(count) * fChunkBytes - size_t(got) * fFrameBytes);
    // A short read marks the end of the source: if four chunks of 23520 frames are wanted from
    // frame 0 and 50000 frames come, the total becomes 50000 and the chunk count 3.
    if (got < wanted || (fTotalFrames == kUnknownLength && got < SInt64(count) * fChunkFrames)) {
        fTotalFrames = SInt32(position + got);
        fSourceChunks = ChunksOf(fTotalFrames);
    }
}

void CSoundChunkyInputBuffer::MoveWindowTo(SInt32 first) {
    const SInt32 d = first - fFirstChunk;
    if (d == 0) return;
    const SInt32 n = fWindowChunks;
    if (std::abs(d) >= n) {
        fFirstChunk = first;
        Fill(0, first, n);
        return;
    }
    // The kept chunks move before Fill, which would otherwise overwrite some of them. With a
    // window of 4 going from chunk 0 to 2, chunks 2 and 3 move to slots 0 and 1, and only 4 and 5
    // are read.
    const size_t kept = size_t(n - std::abs(d)) * fChunkBytes;
    fFirstChunk = first;
    if (d > 0) {
        std::memmove(ChunkAddress(0), ChunkAddress(d), kept);
        Fill(n - d, first + n - d, d);
    } else {
        std::memmove(ChunkAddress(-d), ChunkAddress(0), kept);
        Fill(0, first, -d);
    }
}

UInt8* CSoundChunkyInputBuffer::DerefChunk(SInt32 chunk) {
    SInt32 offset = 0;
    if (chunk < 0) {
        // Two chunks outside is far enough, since that chunk and both its neighbours are then
        // silent; the third margin chunk is for the outer neighbour.
        offset = std::max<SInt32>(chunk, -2);
        chunk = 0;
    } else if (chunk >= LastChunk()) {
        offset = std::min<SInt32>(chunk - LastChunk(), 2);
        chunk = LastChunk();
    }
    const SInt32 n = fWindowChunks;
    // The window moves only when a neighbour of the chunk is missing. Going back puts the
    // following chunk in the last slot, going forward puts the preceding one in the first, so
    // steady reading either way moves it seldom.
    SInt32 first = fFirstChunk;
    if (std::max(chunk - 1, 0) < first)
        first = chunk - n + 2;
    else if (first + n - 1 < std::min(chunk + 1, LastChunk()))
        first = chunk - 1;
    first = std::max<SInt32>(std::min<SInt32>(first, fSourceChunks - n), 0);
    MoveWindowTo(first);
    return ChunkAddress(chunk - fFirstChunk + offset);
}

SInt32 CSoundChunkyInputBuffer::Read(void* out, SInt32 frames, SInt32 position) {
    if (position == kCurrentPosition) position = fNextPosition;
    if (position < 0 || frames < 0) LException::Throw(-50);
    if (fTotalFrames != kUnknownLength) frames = std::clamp<SInt32>(fTotalFrames - position, 0, frames);
    UInt8* target = static_cast<UInt8*>(out);
    SInt32 at = position;
    const SInt32 end = position + frames;
    while (at < end) {
        const SInt32 chunk = at / fChunkFrames;
        const SInt32 inChunk = at - chunk * fChunkFrames;
        const SInt32 count = std::min(end - at, fChunkFrames - inChunk);
        std::memcpy(target, DerefChunk(chunk) + size_t(inChunk) * fFrameBytes, size_t(count) * fFrameBytes);
        target += size_t(count) * fFrameBytes;
        at += count;
    }
    fNextPosition = end;
    return frames;
}
