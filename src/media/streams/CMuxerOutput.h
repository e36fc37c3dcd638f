// Where the multiplexer's sectors go.
#pragma once

class CMuxerOutput {
public:
    virtual ~CMuxerOutput() = default;
    // 0 for success; anything else stops the multiplex with that code.
    virtual long PutData(const void* data, long count) = 0;
    virtual void Close() {}
};
