#include "src/media/conversion/CRGBPictureConverter.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/ImageCompression.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UYUVConversion.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBuffer.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

#include <cstring>

namespace {

constexpr CodecQ kNormalQuality = 512;

} // namespace

CRGBPictureConverter::CRGBPictureConverter(long width, long height, MediaEncoderBufferType type, bool filter)
    : fWidth(width), fHeight(height), fType(type), fFilter(filter) {
    SetThreadName("CRGBPictureConverter");
}

CRGBPictureConverter::~CRGBPictureConverter() {
    Finalize();
}

OSStatus CRGBPictureConverter::Initialize() {
    if (fWidth <= 0 || fHeight <= 0) return paramErr;
    fRect = Rect{0, 0, SInt16(fHeight), SInt16(fWidth)};
    fConversion.assign(size_t(fWidth) * size_t(fHeight) * 2, 0);
    return NewGWorld(&fWorld, 32, &fRect, nullptr, nullptr, 0);
}

void CRGBPictureConverter::Finalize() {
    if (fWorld) DisposeGWorld(fWorld);
    fWorld = nullptr;
    std::vector<UInt8>().swap(fConversion);
}

void CRGBPictureConverter::ConvertOne(const unsigned char* pixels) {
    PixMapHandle map = GetGWorldPixMap(fWorld);
    LockPixels(map);
    const long rowBytes = GetPixRowBytes(map);
    Ptr base = GetPixBaseAddr(map);
    for (long y = 0; y < fHeight; ++y)
        std::memcpy(base + y * rowBytes, pixels + y * fWidth * 4, size_t(fWidth) * 4);
    Handle description = NewHandle(4);
    if (!description) LException::Throw(memFullErr);
    Rect area = fRect;
    const OSErr err = CompressImage(map, &area, kNormalQuality, 'yuv2',
                                    reinterpret_cast<ImageDescriptionHandle>(description),
                                    reinterpret_cast<Ptr>(fConversion.data()));
    DisposeHandle(description);
    if (err != noErr) LException::Throw(err);
    CMediaEncoderBuffer* out = fDst->GetFreeBuffer();
    out->Clear();
    UYUVConversion::ConvertYUV(UYUVConversion::kYUYV, fType, fConversion.data(), out->Peek(), fWidth, fHeight,
                               fWidth * 2, fFilter);
    out->SetBufferSize(CMediaConverter::GetBytesPerYUVFrame(fType, fWidth, fHeight));
    out->SetBufferType(fType);
    fDst->PutBuffer(out);
}

OSStatus CRGBPictureConverter::EncodeSelf() {
    while (!fDone) {
        if (SInt32 stop = GetStopCode()) return stop;
        CMediaEncoderBuffer* in = fSrc->GetBuffer();
        if (in->GetBufferType() == kMediaBufferEndOfData) {
            fDone = true;
        } else {
            try {
                ConvertOne(in->Peek());
            } catch (...) {
                fSrc->PutFreeBuffer(in);
                throw;
            }
        }
        fSrc->PutFreeBuffer(in);
    }
    return 0;
}
