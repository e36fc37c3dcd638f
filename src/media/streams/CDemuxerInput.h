// Where the demultiplexer reads a system or program stream from.
#pragma once

class CDemuxerInput {
public:
    virtual ~CDemuxerInput() = default;
    // 0 when exactly count bytes were delivered; anything else is a failure or the end.
    virtual long GetData(void* buffer, long count) = 0;
};
