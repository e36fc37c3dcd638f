// Holds a window of consecutive chunks of a source between margins of
// silence, so that a filter can look behind and ahead of any frame; the
// window slides as chunks are asked for, moving memory rather than re-reading.
#pragma once

#include "src/audio/samples/CSoundPullSocket.h"

#include <vector>

class CSoundChunkyInputBuffer : public CSoundPullSocket {
public:
    CSoundChunkyInputBuffer(const TRackPtr<CSoundPullSocket>& source, SInt32 chunksInWindow, SInt32 chunkFrames);

    SInt32 Read(void* out, SInt32 frames, SInt32 position) override;
    // Lowered once the source ends before its announced length.
    SInt32 GetFrameCount() const override { return fTotalFrames; }

    // The first frame of the chunk; chunks before the first and after the
    // last (up to two away) lie in the silent margins.
    UInt8* DerefChunk(SInt32 chunk);

    SInt32 GetChunkFrames() const { return fChunkFrames; }

private:
    static constexpr SInt32 kMarginChunks = 3;
    static constexpr SInt32 kUnknownChunks = 0x7FFF0000;

    UInt8* ChunkAddress(SInt32 windowIndex) {
        return fBuffer.data() + size_t(kMarginChunks + windowIndex) * fChunkBytes;
    }
    SInt32 LastChunk() const { return fSourceChunks > 0 ? fSourceChunks - 1 : 0; }
    SInt32 ChunksOf(SInt32 frames) const;
    void MoveWindowTo(SInt32 first);
    // Reads count chunks from firstChunk into the window slot; silence for
    // what the source does not deliver.
    void Fill(SInt32 windowIndex, SInt32 firstChunk, SInt32 count);

    TRackPtr<CSoundPullSocket> fSource;
    SInt32 fTotalFrames;
    SInt32 fFrameBytes;
    SInt32 fFirstChunk = 0;
    SInt32 fWindowChunks;
    SInt32 fChunkFrames;
    size_t fChunkBytes;
    SInt32 fSourceChunks;
    SInt32 fNextPosition = 0;
    std::vector<UInt8> fBuffer;
};
