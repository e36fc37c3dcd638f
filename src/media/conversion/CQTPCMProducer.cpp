/*
 * Exports the movie's sound span by span through a sound resource exporter and queues the bare
 * samples. Initialize has to come after SetMovie and before Produce, since it changes the movie's
 * time scale and opens the exporter. Produce then sends one ExportRequest per span to the main
 * thread, which calls back into ProduceOneFrame to fill a handle that Produce reads once the
 * request is done.
 */
#include "src/media/conversion/CQTPCMProducer.h"

#include "base/Endian.h"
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
    // An LException becomes a status here, so that it does not unwind through the main thread's
    // own code.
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

} // namespace

CQTPCMProducer::CQTPCMProducer() {
    SetThreadName("CQTPCMProducer");
    fType = kMediaBufferPCM;
}

CQTPCMProducer::~CQTPCMProducer() {
    Finalize();
}

OSStatus CQTPCMProducer::Initialize() {
    // One time unit is now one sample frame, so fStep is a second of sound and positions can be
    // counted in frames.
    SetMovieTimeScale(fMovie, TimeScale(fSampleRate));
    fStep = GetMovieTimeScale(fMovie);
    if (OpenADefaultComponent('spit', kSoundResourceExportType, &fExporter) != noErr) fExporter = nullptr;
    // A missing exporter is not an error yet; ProduceOneFrame answers badComponentInstance when
    // the first span is asked for.
    if (!fExporter) return 0;
    // A big-endian sound description of 36 bytes. The rate at offset 32 is 16.16 fixed point:
    // 44100 is stored as AC440000, and a rate has to stay below 65536 to fit.
    fDescription = NewHandleClear(36);
    if (!fDescription) return memFullErr;
    auto* d = reinterpret_cast<UInt8*>(*fDescription);
    WriteBE32(d + 0, 36);
    WriteBE32(d + 4, 'twos');
    WriteBE16(d + 24, UInt16(fChannels));
    WriteBE16(d + 26, 16);
    WriteBE32(d + 32, UInt32(fSampleRate) << 16);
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
        // One second of zeros covers any silent chunk, because a chunk is at most fStep: 44100
        // frames of 2 channels take 176400 bytes.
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
            // Read anew after each export, since resizing the handle can move its block.
            const auto* r = reinterpret_cast<const UInt8*>(*handle);
            // Accepts a format 1 sound resource with a single bufferCmd whose sound header starts
            // at byte 20. The samples follow 64 bytes of header, hence the 84.
            if (GetHandleSize(handle) < 84 || ReadBE16(r) != 1 || ReadBE16(r + 2) != 1 || ReadBE16(r + 4) != 5 ||
                ReadBE16(r + 10) != 1 || ReadBE16(r + 12) != 0x8051 || ReadBE32(r + 16) != 20)
                LException::Throw(kAssertErr);
            const UInt8* header = r + 20;
            SInt64 frames = ReadBE32(header + 22);
            const long channels = long(ReadBE32(header + 4));
            const long bits = ReadBE16(header + 62);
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
            // Moves on by the frames received, not the chunk asked for, so a short export is
            // continued from where it stopped.
            position += frames;
            if (fProgress) fProgress->ProgressChanged(position, fDuration);
        }
    } catch (...) {
        DisposeHandle(handle);
        throw;
    }
    DisposeHandle(handle);
    // An error status from the loop also comes through here, so the queue still gets its end of
    // data.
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
