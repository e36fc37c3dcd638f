// One file of a title's VOB in the volume (the VOB is cut into files of at
// most 1 GB): a stretch of the title's stream, made while it is read.
#pragma once

#include "src/builders/iso/VirtualFileContents.h"
#include "base/MacTypes.h"

#include <memory>

class CDVDTitleStream;

class CDVDTitleVOBPiece : public VirtualFileContents {
public:
    CDVDTitleVOBPiece(std::shared_ptr<CDVDTitleStream> stream, SInt64 offset, SInt64 length)
        : fStream(std::move(stream)), fOffset(offset), fLength(length) {}
    void Open() override { fAt = 0; }
    void Read(void* buffer, long count) override;
    // The last piece lets the stream's thread go.
    void Close() override;

private:
    std::shared_ptr<CDVDTitleStream> fStream;
    SInt64 fOffset, fLength, fAt = 0;
};
