/*
 * Turns queued 32-bit pictures into planar frames. Initialize splits the height into bands, each
 * with its own world, and sizes the shared fConversion buffer. For each picture EncodeSelf calls
 * ConvertOne, which has PackBand fill every band's part of fConversion in parallel, waits for all
 * of them, and then makes the whole picture planar in one pass. Finalize releases the worlds and
 * the buffer.
 */
#include "src/media/conversion/CRGBPictureConverter.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/ImageCompression.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UYUVConversion.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBuffer.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

namespace {

constexpr CodecQ kNormalQuality = 512;
constexpr long kMostBands = 4;

} // namespace

CRGBPictureConverter::CRGBPictureConverter(long width, long height, MediaEncoderBufferType type, bool filter)
    : fWidth(width), fHeight(height), fType(type), fFilter(filter) {
    SetThreadName("CRGBPictureConverter");
}

CRGBPictureConverter::~CRGBPictureConverter() {
    Finalize();
}

// Packing is the longest step of this stage and its rows are independent:
// the bands run on as many threads as there are cores, up to four.
OSStatus CRGBPictureConverter::Initialize() {
    if (fWidth <= 0 || fHeight <= 0) return paramErr;
    fConversion.assign(size_t(fWidth) * size_t(fHeight) * 2, 0);
    // hardware_concurrency may answer 0, which becomes 1. The upper bound of fHeight keeps a very
    // low picture from getting bands without rows.
    const long count =
        std::clamp<long>(long(std::thread::hardware_concurrency()), 1, std::min<long>(kMostBands, fHeight));
    for (long i = 0, top = 0; i < count; ++i) {
        Band band;
        band.top = top;
        // Taking the difference of rounded edges spreads the remainder and loses no row: 1082 rows
        // in 4 bands become 270, 271, 270 and 271.
        band.rows = fHeight * (i + 1) / count - top;
        top += band.rows;
        const Rect rect{0, 0, SInt16(band.rows), SInt16(fWidth)};
        if (OSStatus err = NewGWorld(&band.world, 32, &rect, nullptr, nullptr, 0)) return err;
        LockPixels(GetGWorldPixMap(band.world));
        // A band is added once its world exists, so after a failure Finalize has just the worlds
        // that were made to dispose of.
        fBands.push_back(band);
    }
    return noErr;
}

void CRGBPictureConverter::Finalize() {
    for (Band& band : fBands)
        DisposeGWorld(band.world);
    fBands.clear();
    std::vector<UInt8>().swap(fConversion);
}

// Runs on several threads at once without a lock, because each band has its own world and writes
// its own rows of fConversion. At a width of 720, a band with top 120 reads from byte 345600 of
// the picture and writes from byte 172800.
OSErr CRGBPictureConverter::PackBand(const Band& band, const unsigned char* pixels) {
    PixMapHandle map = GetGWorldPixMap(band.world);
    const long rowBytes = GetPixRowBytes(map);
    Ptr base = GetPixBaseAddr(map);
    for (long y = 0; y < band.rows; ++y)
        std::memcpy(base + y * rowBytes, pixels + (band.top + y) * fWidth * 4, size_t(fWidth) * 4);
    Handle description = NewHandle(4);
    if (!description) return memFullErr;
    Rect area{0, 0, SInt16(band.rows), SInt16(fWidth)};
    const OSErr err = CompressImage(map, &area, kNormalQuality, 'yuv2',
                                    reinterpret_cast<ImageDescriptionHandle>(description),
                                    reinterpret_cast<Ptr>(fConversion.data() + band.top * fWidth * 2));
    DisposeHandle(description);
    return err;
}

// Needs the bands from Initialize. The first band is packed on the calling thread and the others
// on threads of their own.
void CRGBPictureConverter::ConvertOne(const unsigned char* pixels) {
    std::vector<std::future<OSErr>> others;
    for (size_t i = 1; i < fBands.size(); ++i)
        others.push_back(
            std::async(std::launch::async, [this, i, pixels] { return PackBand(fBands[i], pixels); }));
    OSErr err = PackBand(fBands.front(), pixels);
    // Every answer is collected before anything is thrown, since the other threads still read
    // pixels and write fConversion. The error kept is the first in band order.
    for (auto& other : others) {
        const OSErr answer = other.get();
        if (err == noErr) err = answer;
    }
    if (err != noErr) LException::Throw(err);
    // Taken after packing has succeeded, so a packing failure has no output buffer to give back.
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
        // The end marker is a buffer too and goes back to the free queue below like a picture.
        if (in->GetBufferType() == kMediaBufferEndOfData) {
            fDone = true;
        } else {
            try {
                ConvertOne(in->Peek());
            } catch (...) {
                // The input buffer is given back before the exception goes on, or the source
                // queues would be one short.
                fSrc->PutFreeBuffer(in);
                throw;
            }
        }
        fSrc->PutFreeBuffer(in);
    }
    return 0;
}
