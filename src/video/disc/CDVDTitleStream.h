// A movie title's VOB, made while the disc is written rather than kept as a
// file: the title's elementary streams and navigation packs, measured when
// the title was encoded, are multiplexed again on a thread of their own into
// a small buffer that the volume's reads drain. The same streams give the
// same bytes, so a read behind the stream's position starts it over.
// The stream owns its three scratch files and removes them when it goes.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/video/disc/CDVDRemuxer.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

class CDVDTitleStream {
public:
    static constexpr size_t kBufferBytes = 4 * 1024 * 1024;

    // pieces: the sectors at which the VOB's files begin, then its length in
    // sectors.
    CDVDTitleStream(const TFSSpec& video, const TFSSpec& audio, const TFSSpec& navPacks, const DVDSourceFormat& format,
                    std::vector<SInt64> pieces);
    ~CDVDTitleStream();
    CDVDTitleStream(const CDVDTitleStream&) = delete;
    CDVDTitleStream& operator=(const CDVDTitleStream&) = delete;

    const std::vector<SInt64>& GetPieces() const { return fPieces; }
    SInt64 GetLength() const { return fPieces.back() * 2048; }
    // count bytes from offset; the multiplexer's failure is thrown here.
    void Read(void* buffer, long count, SInt64 offset);
    // Ends the multiplexing thread; the next read starts it again.
    void Stop();

    // The producer's side, called on its thread.
    void Put(const void* data, long count);

private:
    struct Stopped {};
    void Start();
    void Produce();
    long Take(unsigned char* to, long count, std::unique_lock<std::mutex>& lock);

    TFSSpec fVideo, fAudio, fNavPacks;
    DVDSourceFormat fFormat;
    std::vector<SInt64> fPieces;

    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<unsigned char> fBuffer;
    size_t fHead = 0, fFilled = 0;
    SInt64 fPosition = 0; // of the first byte in the buffer
    bool fRunning = false, fFinished = false, fStopping = false;
    std::exception_ptr fError;
    std::thread fThread;
};
