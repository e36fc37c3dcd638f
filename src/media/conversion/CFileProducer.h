// A producer that passes the bytes of an MPEG file (or VOB set, or Video CD
// track) on unchanged, read through a media reader.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/media/pipeline/CMediaProducer.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

#include <memory>
#include <vector>

class CMediaReader;
class CMediaReaderSceneIndex;

class CFileProducer : public CMediaProducer {
public:
    CFileProducer(const TFSSpec& spec, MediaEncoderBufferType type, long blockSize);
    ~CFileProducer() override;

    void SetStart(SInt64 start) { fStart = start; }
    void SetMovieAsset(CMediaReaderSceneIndex* asset);
    OSStatus Initialize() override;
    OSStatus Produce() override;
    void Finalize() override;

private:
    MediaEncoderBufferType fType;
    long fBlockSize;
    std::vector<UInt8> fBlock;
    SInt64 fStart = 0;
    std::unique_ptr<CMediaReader> fReader;
    bool fOpen = false;
};
