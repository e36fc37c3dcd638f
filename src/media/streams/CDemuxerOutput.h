// Where the demultiplexer's elementary stream chunks go.
#pragma once

class CDemuxerOutput {
public:
    virtual ~CDemuxerOutput() = default;
    // 0 for success.
    virtual long PutData(long streamID, const void* data, long count) = 0;
};
