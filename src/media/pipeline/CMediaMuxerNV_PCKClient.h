// Told of every video object unit the multiplexer stage finishes, and asked
// for the prepared navigation pack of the next one; called on the stage's
// thread, so it locks whatever it shares.
#pragma once

struct NV_PCK_Info;

class CMediaMuxerNV_PCKClient {
public:
    virtual ~CMediaMuxerNV_PCKClient() = default;
    virtual void PutNV_PCK_Info(const NV_PCK_Info& /*info*/) {}
    // Fills a 2048-byte navigation-pack sector; false when there is none.
    virtual bool GetNV_PCK_Data(unsigned char* /*sector*/) { return false; }
};
