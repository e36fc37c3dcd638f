#include "src/media/conversion/CQTPCMProducer.h"

#include "base/MacMemory.h"
#include "quicktime/MovieExport.h"
#include "quicktime/MovieRendering.h"
#include "quicktime/MovieSoundExport.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

#include <algorithm>

namespace {

class ExportRequest : public LXMainThreadSwitcher {
public:
    ExportRequest(CQTPCMProducer& producer, Handle handle, SInt64 start, SInt64 duration)
        : fProducer(producer), fHandle(handle), fStart(start), fDuration(duration) {}
    SInt32 Run() override {
        try {
            return fProducer.ProduceOneFrame(fHandle, fStart, fDuration);
        } catch (const LException& failure) {
            return failure.GetErrorCode();
        }
    }

private:
    CQTPCMProducer& fProducer;
    Handle fHandle;
    SInt64 fStart, fDuration;
};

UInt32 Get32(const UInt8* p) {
    return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

UInt16 Get16(const UInt8* p) {
    return UInt16(p[0] << 8 | p[1]);
}

void Put(UInt8* p, UInt32 v, int n) {
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = UInt8(v);
}

} // namespace

CQTPCMProducer::CQTPCMProducer() {
    SetThreadName("CQTPCMProducer");
    fType = kMediaBufferPCM;
}

CQTPCMProducer::~CQTPCMProducer() {
    Finalize();
}

OSStatus CQTPCMProducer::Initialize() {
    SetMovieTimeScale(fMovie, TimeScale(fSampleRate));
    fStep = GetMovieTimeScale(fMovie);
    if (OpenADefaultComponent('spit', kSoundResourceExportType, &fExporter) != noErr) fExporter = nullptr;
    if (!fExporter) return 0;
    fDescription = NewHandleClear(36);
    if (!fDescription) return memFullErr;
    auto* d = reinterpret_cast<UInt8*>(*fDescription);
    Put(d + 0, 36, 4);
    Put(d + 4, 'twos', 4);
    Put(d + 24, UInt32(fChannels), 2);
    Put(d + 26, 16, 2);
    Put(d + 32, UInt32(fSampleRate) << 16, 4);
    fMaxPosition = fDuration;
    return MovieExportSetSampleDescription(fExporter, fDescription, 'soun');
}

OSStatus CQTPCMProducer::ProduceOneFrame(Handle handle, SInt64 start, SInt64 duration) {
    if (!fExporter) return badComponentInstance;
    return MovieExportToHandle(fExporter, handle, fMovie, nullptr, TimeValue(start), TimeValue(duration));
}

OSStatus CQTPCMProducer::Produce() {
    Handle handle = NewHandle(0);
    if (!handle) LException::Throw(memFullErr);
    OSStatus result = 0;
    try {
        fSilence.assign(size_t(fSampleRate) * fChannels * 2, 0);
        SInt64 position = 0;
        while (position < fDuration) {
            const SInt64 chunk = std::min<SInt64>(fDuration - position, fStep);
            // A request lives on the heap: when a kill ends the wait, the
            // thread library owns it.
            auto* request = new ExportRequest(*this, handle, fStart + position, chunk);
            result = request->RunAsMain();
            delete request;
            if (result != 0) break;
            const auto* r = reinterpret_cast<const UInt8*>(*handle);
            if (GetHandleSize(handle) < 84 || Get16(r) != 1 || Get16(r + 2) != 1 || Get16(r + 4) != 5 ||
                Get16(r + 10) != 1 || Get16(r + 12) != 0x8051 || Get32(r + 16) != 20)
                LException::Throw(kAssertErr);
            const UInt8* header = r + 20;
            SInt64 frames = Get32(header + 22);
            const long channels = long(Get32(header + 4));
            const long bits = Get16(header + 62);
            SInt64 bytes = frames * channels * (bits / 8);
            if (bytes == 0) {
                frames = chunk;
                bytes = chunk * fChannels * 2;
                fQueues->WriteData(fSilence.data(), long(bytes), kMediaBufferPCM, false);
            } else {
                if (84 + bytes > GetHandleSize(handle)) LException::Throw(kAssertErr);
                fQueues->WriteData(header + 64, long(bytes), kMediaBufferPCM, false);
            }
            if (frames == 0) break;
            position += frames;
            if (fProgress) fProgress->ProgressChanged(position, fDuration);
        }
    } catch (...) {
        DisposeHandle(handle);
        throw;
    }
    DisposeHandle(handle);
    fQueues->FlushWriteBuffer();
    fQueues->WriteEOD();
    return result;
}

void CQTPCMProducer::Finalize() {
    if (fExporter) {
        CloseComponent(fExporter);
        fExporter = nullptr;
    }
    if (fDescription) {
        DisposeHandle(fDescription);
        fDescription = nullptr;
    }
}
