// One preallocated block that circulates between the free and the full queue
// of a queue pair. Size counts the unread bytes and offset says where they
// begin: reading moves bytes from the one to the other, so a buffer read to
// its end has size 0 and the bytes left are always its size.
#pragma once

#include "src/foundation/threads/LXLink.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class CMediaEncoderBuffer : public LXLink {
public:
    // A block that cannot be had throws 'nilP'.
    CMediaEncoderBuffer(MediaEncoderBufferType type, SInt32 capacity);
    ~CMediaEncoderBuffer() override;
    CMediaEncoderBuffer(const CMediaEncoderBuffer&) = delete;
    CMediaEncoderBuffer& operator=(const CMediaEncoderBuffer&) = delete;

    virtual void SetBufferType(MediaEncoderBufferType type) { fType = type; }
    virtual void SetBufferSize(SInt32 size) { fSize = size; }
    virtual void Clear() { fSize = fOffset = 0; }
    // Up to n unread bytes into dst (a null dst skips them); answers the count.
    virtual SInt32 Read(void* dst, SInt32 n);
    // Up to n bytes behind the unread ones, as far as the block holds them;
    // the unread bytes move to the block's start first.
    virtual SInt32 Write(const void* src, SInt32 n);
    virtual unsigned char* Peek() { return fData + fOffset; }
    virtual MediaEncoderBufferType GetBufferType() const { return fType; }
    virtual SInt32 GetBufferMax() const { return fCapacity; }
    virtual SInt32 GetBufferSize() const { return fSize; }
    virtual SInt32 GetBufferOffset() const { return fOffset; }
    virtual SInt32 GetBytesLeft() const { return fSize; }

private:
    MediaEncoderBufferType fType;
    SInt32 fCapacity;
    SInt32 fSize = 0;
    SInt32 fOffset = 0;
    unsigned char* fData;
};
