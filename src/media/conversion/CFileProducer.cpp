/*
 * Copies a media file's bytes in blocks from a reader to the output queues. Initialize has to open
 * the reader before Produce runs; Finalize closes it and is repeated by the destructor for callers
 * that didn't get that far.
 */
#include "src/media/conversion/CFileProducer.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"
#include "src/media/readers/CMediaReader.h"

#include <algorithm>

CFileProducer::CFileProducer(const TFSSpec& spec, MediaEncoderBufferType type, long blockSize)
    : fType(type), fBlockSize(blockSize), fBlock(size_t(blockSize)),
      fReader(CMediaReader::CreateMediaReader(spec, true)) {
    SetThreadName("CFileProducer");
}

CFileProducer::~CFileProducer() {
    Finalize();
}

void CFileProducer::SetMovieAsset(CMediaReaderSceneIndex* asset) {
    if (fReader) fReader->SetMovieAsset(asset);
}

OSStatus CFileProducer::Initialize() {
    fReader->Open();
    fOpen = true;
    return 0;
}

OSStatus CFileProducer::Produce() {
    const SInt64 length = fReader->GetLength().Value();
    fReader->SetMark(fStart);
    SInt64 position = fStart;
    while (position < length) {
        const long want = long(std::min<SInt64>(fBlockSize, length - position));
        const long got = fReader->ReadSome(fBlock.data(), want);
        if (got <= 0) break;
        fQueues->WriteData(fBlock.data(), got, fType, true);
        // The position comes from the reader's mark instead of adding up got, so the end test and
        // the progress follow the reader's own count.
        position = fReader->GetMark().Value();
        if (fProgress) fProgress->ProgressChanged(position, length);
    }
    // Sent after an early end of reading too, so the consumer isn't left waiting for more data.
    fQueues->WriteEOD();
    return 0;
}

void CFileProducer::Finalize() {
    if (!fOpen) return;
    // Cleared before Close, so a second call does nothing even if closing throws.
    fOpen = false;
    try {
        fReader->Close();
    } catch (...) {
    }
}
