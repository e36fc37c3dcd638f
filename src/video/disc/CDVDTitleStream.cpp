/*
 * Presents a title as a file that can be read at any offset, though its bytes are made only while
 * they are read. A thread runs the remuxer, whose output Put writes into a ring buffer; Read takes
 * from it through Take. fLock guards the buffer's state, and fChanged wakes the side that waits
 * for room or for data. Reading forward skips bytes, while going back stops the thread and starts
 * the title over, which works because the same streams always give the same bytes.
 */
#include "src/video/disc/CDVDTitleStream.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/streams/CMuxerOutput.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

class BufferOutput : public CMuxerOutput {
public:
    explicit BufferOutput(CDVDTitleStream& stream) : fStream(stream) {}
    long PutData(const void* data, long count) override {
        fStream.Put(data, count);
        return 0;
    }

private:
    CDVDTitleStream& fStream;
};

// The navigation packs made when the title was encoded, one a VOBU in order.
class NavPackSectors : public CMediaMuxerNV_PCKClient {
public:
    explicit NavPackSectors(CBigFile& file) : fFile(file), fLength(file.GetLength().Value()) {}
    bool GetNV_PCK_Data(unsigned char* sector) override {
        // Once the packs run out, false tells the muxer's side that there is no data for this
        // sector.
        if (fAt + 2048 > fLength) return false;
        fFile.Read(sector, 2048, fAt);
        fAt += 2048;
        return true;
    }

private:
    CBigFile& fFile;
    SInt64 fLength, fAt = 0;
};

struct ReadOnlyFile {
    explicit ReadOnlyFile(const TFSSpec& spec) : file(spec, false) { file.Open(fsRdPerm); }
    ~ReadOnlyFile() {
        // A failure to close must not leave the destructor, which may run while another exception,
        // such as Stopped, is under way.
        try {
            file.Close();
        } catch (...) {
        }
    }
    CBigFile file;
};

void RemoveQuietly(const TFSSpec& spec) {
    try {
        if (spec.IsValid() && spec.Exists()) UFSSpec::Delete(spec, false);
    } catch (...) {
    }
}

} // namespace

CDVDTitleStream::CDVDTitleStream(const TFSSpec& video, const TFSSpec& audio, const TFSSpec& navPacks,
                                 const DVDSourceFormat& format, std::vector<SInt64> pieces)
    : fVideo(video), fAudio(audio), fNavPacks(navPacks), fFormat(format), fPieces(std::move(pieces)) {
    // The list of pieces is never empty: without any given, the title is one piece starting at 0.
    if (fPieces.empty()) fPieces.push_back(0);
}

CDVDTitleStream::~CDVDTitleStream() {
    // The thread has to end first, as it holds these files open. The object owns the three files
    // and deletes them with itself.
    Stop();
    for (const TFSSpec* spec : {&fVideo, &fAudio, &fNavPacks}) RemoveQuietly(*spec);
}

void CDVDTitleStream::Stop() {
    std::unique_lock<std::mutex> lock(fLock);
    if (fThread.joinable()) {
        fStopping = true;
        fChanged.notify_all();
        // The lock is released for the join, because the thread needs it to leave Put and to set
        // fFinished.
        lock.unlock();
        fThread.join();
        lock.lock();
    }
    fRunning = fStopping = false;
    fHead = fFilled = 0;
    // The swap gives the memory back, which clear() need not do.
    std::vector<unsigned char>().swap(fBuffer);
}

void CDVDTitleStream::Start() {
    fBuffer.assign(kBufferBytes, 0);
    fHead = fFilled = 0;
    fPosition = 0;
    fFinished = fStopping = false;
    fError = nullptr;
    fRunning = true;
    // Any earlier thread must have been joined by Stop, since assigning over a running one ends
    // the program. Read calls this with fLock held, so the new thread waits at its first Put.
    fThread = std::thread([this] { Produce(); });
}

void CDVDTitleStream::Produce() {
    try {
        ReadOnlyFile video(fVideo), audio(fAudio), packs(fNavPacks);
        BufferOutput output(*this);
        NavPackSectors sectors(packs.file);
        CDVDRemuxer::Mux(video.file, audio.file, fFormat, output, sectors, nullptr);
    } catch (const Stopped&) {
    } catch (...) {
        std::lock_guard<std::mutex> lock(fLock);
        // The failure is kept for the reading side, where Take throws it again.
        fError = std::current_exception();
    }
    std::lock_guard<std::mutex> lock(fLock);
    fFinished = true;
    fChanged.notify_all();
}

void CDVDTitleStream::Put(const void* data, long count) {
    const unsigned char* from = static_cast<const unsigned char*>(data);
    std::unique_lock<std::mutex> lock(fLock);
    while (count > 0) {
        fChanged.wait(lock, [this] { return fStopping || fFilled < fBuffer.size(); });
        if (fStopping) throw Stopped{};
        const size_t tail = (fHead + fFilled) % fBuffer.size();
        // A copy stops at the free room and at the buffer's physical end. With 8 bytes, head 6 and
        // 1 filled, the tail is 7: of 5 bytes one goes there and four to the front.
        const size_t n = std::min({size_t(count), fBuffer.size() - fFilled, fBuffer.size() - tail});
        std::memcpy(fBuffer.data() + tail, from, n);
        fFilled += n;
        from += n;
        count -= long(n);
        fChanged.notify_all();
    }
}

long CDVDTitleStream::Take(unsigned char* to, long count, std::unique_lock<std::mutex>& lock) {
    fChanged.wait(lock, [this] { return fFilled > 0 || fFinished; });
    // An error or the end is reported only once the buffer is empty, so bytes made before a
    // failure are still delivered.
    if (fFilled == 0) {
        if (fError) std::rethrow_exception(fError);
        LException::Throw(eofErr);
    }
    const size_t n = std::min({size_t(count), fFilled, fBuffer.size() - fHead});
    // A null target discards the bytes; Read uses this to skip forward.
    if (to) std::memcpy(to, fBuffer.data() + fHead, n);
    fHead = (fHead + n) % fBuffer.size();
    fFilled -= n;
    fPosition += SInt64(n);
    fChanged.notify_all();
    return long(n);
}

void CDVDTitleStream::Read(void* buffer, long count, SInt64 offset) {
    if (offset < 0 || count < 0 || offset + count > GetLength()) LException::Throw(eofErr);
    std::unique_lock<std::mutex> lock(fLock);
    if (!fRunning || offset < fPosition) {
        // Stop takes fLock itself, and a std::mutex must not be locked twice by one thread.
        lock.unlock();
        Stop();
        lock.lock();
        Start();
    }
    while (fPosition < offset) Take(nullptr, long(std::min<SInt64>(offset - fPosition, LONG_MAX)), lock);
    unsigned char* to = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        // Take may give fewer bytes than asked, at the buffer's end or when little is ready, hence
        // the loop.
        const long n = Take(to, count, lock);
        to += n;
        count -= n;
    }
}
