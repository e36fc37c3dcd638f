// The source of one elementary stream's bytes for the multiplexer, with a
// push-back block so that a frame cutter can return what it read too far.
#pragma once

#include <cstddef>
#include <vector>

class CMuxerDataStream {
public:
    explicit CMuxerDataStream(long capacity);
    virtual ~CMuxerDataStream() = default;

    // Pushed-back bytes first, then ReadData for the rest; count becomes the
    // number delivered. Answers ReadData's result (0 when it was not asked).
    virtual long GetData(void* buffer, long& count);
    // These bytes come out first, before any held or new data.
    virtual void UngetData(const void* bytes, long count);
    // Delivers up to count bytes; 0 bytes at the end of the stream.
    virtual long ReadData(void* buffer, long& count) = 0;

private:
    long fCapacity;
    std::vector<unsigned char> fHeld;
    // Where the held bytes not yet delivered begin.
    size_t fHeldStart = 0;
};
