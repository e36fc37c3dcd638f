/*
 * Steps through the movie's range and queues one picture per step. SetMovie and the output
 * settings come first, then Initialize builds the world and the packing buffer from them, Produce
 * runs the loop, and Finalize takes the world down. ProduceOneFrame draws into the world, whose
 * pixels then either go straight into the queue buffer as RGB or pass through fConversion as
 * 'yuv2' on their way to the planar type.
 */
#include "src/media/conversion/CQTYUVProducer.h"

#include "base/MacMemory.h"
#include "quicktime/ImageCompression.h"
#include "quicktime/MovieFrames.h"
#include "quicktime/MovieRendering.h"
#include "quicktime/MoviesTask.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UYUVConversion.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

#include <cstring>

namespace {

constexpr int kMovieTasks = 3;
constexpr CodecQ kNormalQuality = 512;

// Steps by rowBytes because a world's rows can be longer than width * 4 bytes.
void PaintBlack(Ptr pixels, long rowBytes, long width, long height) {
    for (long y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<UInt32*>(pixels + y * rowBytes);
        for (long x = 0; x < width; ++x)
            row[x] = 0xFF000000u;
    }
}

} // namespace

CQTYUVProducer::CQTYUVProducer() {
    SetThreadName("CQTYUVProducer");
}

CQTYUVProducer::~CQTYUVProducer() {
    Finalize();
}

void CQTYUVProducer::SetMovie(Movie movie, long width, long height, SInt64 start, SInt64 duration, SInt64 step) {
    CQTProducer::SetMovie(movie, width, height, start, duration, step);
    SetMoviePlayHints(movie, hintsHighQuality, hintsHighQuality);
    GetMovieBox(movie, &fSourceRect);
    SetDimension(width, height);
}

void CQTYUVProducer::SetDimension(long width, long height) {
    fWidth = width;
    fHeight = height;
    // Rect takes top, left, bottom, right, so the height comes before the width.
    fDestinationRect = Rect{0, 0, SInt16(height), SInt16(width)};
    fBytesPerFrame = fRGB ? SInt32(width * height * 4) : CMediaConverter::GetBytesPerYUVFrame(fType, width, height);
}

void CQTYUVProducer::SetRGBOutput(bool rgb) {
    fRGB = rgb;
    // The frame size depends on fRGB: at 720 by 480 an RGB frame takes 1382400 bytes.
    SetDimension(fWidth, fHeight);
}

// Frames are drawn through a 32-bit world: this platform's worlds hold no
// '2vuy' pixels.
OSStatus CQTYUVProducer::Initialize() {
    // SetOutputType changes fType without touching the frame size, so the size is worked out again
    // here.
    SetDimension(fWidth, fHeight);
    if (fBytesPerFrame <= 0) return paramErr;
    OSStatus err = NewGWorld(&fWorld, 32, &fDestinationRect, nullptr, nullptr, 0);
    if (err == noErr) {
        PixMapHandle pixels = GetGWorldPixMap(fWorld);
        // The pixels stay locked while the world lives, because fPixels and fRowBytes are kept for
        // use with every frame.
        LockPixels(pixels);
        fRowBytes = GetPixRowBytes(pixels);
        fPixels = GetPixBaseAddr(pixels);
        PaintBlack(fPixels, fRowBytes, fWidth, fHeight);
        SetMoviePlayHints(fMovie, hintsHighQuality, hintsHighQuality);
        Rect natural;
        GetMovieNaturalBoundsRect(fMovie, &natural);
        Rect box;
        GetMovieBox(fMovie, &box);
        // A box height other than the natural one means the movie is scaled vertically; it then
        // gets the single field hint even if fSingleField is off.
        if ((box.bottom - box.top) != (natural.bottom - natural.top) || fSingleField)
            SetMoviePlayHints(fMovie, hintsSingleField, hintsSingleField);
        SetMovieGWorld(fMovie, fWorld, nullptr);
        SetMovieActive(fMovie, true);
    }
    // Counts whole steps and drops the rest: a duration of 1000 with a step of 33 gives 30 frames,
    // and the last 10 units are not drawn.
    fMaxPosition = fDuration / fStep;
    // Two bytes per pixel for 'yuv2'. RGB output bypasses this buffer, so none is made.
    if (!fRGB) fConversion.assign(size_t(fWidth) * fHeight * 2, 0);
    return err;
}

// Moves the movie to the time and gives it a few tasks so that it draws into the world. With rgb
// set, the rows are copied without the world's padding, and the target has to hold fWidth *
// fHeight * 4 bytes.
OSStatus CQTYUVProducer::ProduceOneFrame(SInt64 time, unsigned char* rgb) {
    SetMovieTimeValue(fMovie, TimeValue(time));
    for (int i = 0; i < kMovieTasks; ++i)
        MoviesTask(fMovie, 0);
    if (rgb) {
        for (long y = 0; y < fHeight; ++y)
            std::memcpy(rgb + y * fWidth * 4, fPixels + y * fRowBytes, size_t(fWidth) * 4);
        return 0;
    }
    // CompressImage resizes this handle to fit the description it writes; the description itself
    // is not used.
    Handle description = NewHandle(4);
    if (!description) return memFullErr;
    Rect bottom = fDestinationRect;
    OSErr err = CompressImage(GetGWorldPixMap(fWorld), &bottom, kNormalQuality, 'yuv2',
                              reinterpret_cast<ImageDescriptionHandle>(description),
                              reinterpret_cast<Ptr>(fConversion.data()));
    DisposeHandle(description);
    // This failure is thrown while the one above is returned; Produce turns both into its result.
    if (err != noErr) LException::Throw(err);
    return 0;
}

// The frames are drawn on this thread, not the main thread: on this platform
// a movie decodes and scales through its own codec and scaler contexts behind
// a lock of its own, and this movie and its world belong to this producer
// alone, so nothing here touches state the main thread owns. A 1080p movie
// then decodes and scales beside the main thread's work instead of waiting
// for a turn of its event loop for each frame.
OSStatus CQTYUVProducer::Produce() {
    OSStatus result = 0;
    SInt64 time = fStart;
    // True from five frames up; a range of four frames or fewer is converted with it off.
    const bool filter = fMaxPosition > 4;
    for (SInt64 index = 0; index < fMaxPosition; ++index) {
        // Each buffer taken here leaves the loop one way: through PutBuffer when it is filled, or
        // back through PutFreeBuffer when the frame fails.
        CMediaEncoderBuffer* buffer = fQueues->GetFreeBuffer();
        buffer->Clear();
        try {
            result = ProduceOneFrame(time, fRGB ? buffer->Peek() : nullptr);
        } catch (const LException& failure) {
            result = failure.GetErrorCode();
        }
        if (result != 0) {
            fQueues->PutFreeBuffer(buffer);
            break;
        }
        if (!fRGB)
            UYUVConversion::ConvertYUV(UYUVConversion::kYUYV, fType, fConversion.data(), buffer->Peek(), fWidth,
                                       fHeight, fWidth * 2, filter);
        // Size and type are set before PutBuffer, since the next stage may take the buffer as soon
        // as it is queued.
        buffer->SetBufferSize(fBytesPerFrame);
        buffer->SetBufferType(fRGB ? kMediaBufferRGB32 : fType);
        fQueues->PutBuffer(buffer);
        if (fProgress) fProgress->ProgressChanged(index + 1, fMaxPosition);
        time += fStep;
    }
    // Written after a failed frame too, so the reader still meets an end of data.
    fQueues->WriteEOD();
    return result;
}

void CQTYUVProducer::Finalize() {
    if (fWorld) {
        // The movie is stopped and detached first, so that it does not keep a world that is about
        // to be disposed of.
        if (fMovie) {
            SetMovieActive(fMovie, false);
            SetMovieGWorld(fMovie, nullptr, nullptr);
        }
        DisposeGWorld(fWorld);
        fWorld = nullptr;
        fPixels = nullptr;
    }
    // Swapping with an empty vector frees the storage, which clear() would keep.
    std::vector<UInt8>().swap(fConversion);
}
