// A piece of a converted movie's program stream, made while the disc is
// written: the asset's converter multiplexes its elementary streams again
// (its virtual pass 2) as the builder reads. A stream may be spread over
// several pieces in a row: the first starts the pass, the last ends it.
#pragma once

#include "src/builders/iso/VirtualFileContents.h"
#include "src/foundation/core/Int64.h"

class CMediaConverter;
class KavorMediaAsset;

class VirtualAssetFileContents : public VirtualFileContents {
public:
    VirtualAssetFileContents(const KavorMediaAsset* asset, Int64 length, bool isFirst, bool isLast)
        : fAsset(asset), fLength(length), fIsFirst(isFirst), fIsLast(isLast) {}
    void Open() override;
    void Read(void* buffer, long count) override;
    void Close() override;
    void SetIsFirstOne(bool first) { fIsFirst = first; }
    void SetIsLastOne(bool last) { fIsLast = last; }
    Int64 GetLength() const { return fLength; }

private:
    CMediaConverter& Converter() const;

    const KavorMediaAsset* fAsset;
    Int64 fLength;
    bool fIsFirst, fIsLast;
};
