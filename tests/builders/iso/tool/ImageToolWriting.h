// What the image tools share: the volume goes into a temporary file in the
// target's folder, which takes the target's name only once every sector the
// builder announced is there, and a failure is told on stderr with its text,
// the path it concerns and the system's errno where one caused it.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace imagetool {

[[noreturn]] inline void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Writes whole sectors at the end of what was written, in large writes: the
// sectors of small items gather in one buffer, which goes out when full.
// Runs of zero blocks are left as holes, so that huge sparse sources stay
// cheap.
class FileSectorizer : public CSectorizer {
public:
    // Sectors in the buffer: 1 MiB of 2048-byte sectors, which is also the
    // most one read of a file asks for.
    static constexpr long kCapacity = 512;

    FileSectorizer(int fd, short sectorSize)
        : CSectorizer(nullptr, kCapacity, sectorSize), fFD(fd),
          fStorage(size_t(kCapacity) * size_t(sectorSize)) {
        fBuffer = fStorage.data();
    }

    // Writes what is left and gives the file the length written, holes
    // included.
    void Finish() {
        Flush();
        if (ftruncate(fFD, off_t(fOffset)) != 0) ThrowErrno("setting the image's length");
    }

protected:
    // The sectors stay where they are; the rest of the buffer takes the next.
    void OutputSectors(char*, long count) override {
        size_t bytes = size_t(count) * size_t(fSectorSize);
        fPending += bytes;
        fBuffer += bytes;
        fCapacity -= count;
        if (fCapacity == 0) Flush();
    }

private:
    static constexpr size_t kHoleBlock = 64 * 1024;

    static bool IsZero(const char* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i)
            if (data[i] != 0) return false;
        return true;
    }

    void Flush() {
        const char* data = fStorage.data();
        size_t start = 0;
        while (start < fPending) {
            size_t end = start;
            // One write for each run of blocks that are not all zeros.
            while (end < fPending) {
                size_t block = std::min(kHoleBlock, fPending - end);
                if (IsZero(data + end, block)) break;
                end += block;
            }
            WriteAt(data + start, end - start, fOffset + start);
            if (end == start) end += std::min(kHoleBlock, fPending - end);
            start = end;
        }
        fOffset += fPending;
        fPending = 0;
        fBuffer = fStorage.data();
        fCapacity = kCapacity;
    }

    void WriteAt(const char* data, size_t bytes, unsigned long long offset) {
        for (size_t done = 0; done < bytes;) {
            ssize_t n = pwrite(fFD, data + done, bytes - done, off_t(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                ThrowErrno("writing the image");
            }
            done += size_t(n);
        }
    }

    int fFD;
    std::vector<char> fStorage;
    size_t fPending = 0;
    unsigned long long fOffset = 0;
};

// A temporary file beside the target, removed unless it was put in place,
// also when the tool is interrupted or terminated.
class PendingImage {
public:
    explicit PendingImage(const std::string& target) : fTarget(target) {
        size_t slash = target.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        fTemporary = folder + ".kavor-image-XXXXXX";
        fFD = mkostemp(fTemporary.data(), O_CLOEXEC);
        if (fFD < 0) ThrowErrno("making a temporary file beside the image");
        mode_t mask = umask(0);
        umask(mask);
        if (fchmod(fFD, 0666 & ~mask) != 0) {
            int error = errno;
            close(fFD);
            unlink(fTemporary.c_str());
            errno = error;
            ThrowErrno("setting the image's mode");
        }
        sInterrupted = fTemporary.c_str();
        struct sigaction remove {};
        remove.sa_handler = RemoveAndDie;
        for (int i = 0; i < 2; ++i) {
            sigaction(kSignals[i], nullptr, &fPrevious[i]);
            // A signal ignored stays ignored, and one handled otherwise keeps its handler.
            if (fPrevious[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &remove, nullptr);
        }
    }
    ~PendingImage() {
        Forget();
        if (fFD >= 0) close(fFD);
        if (!fTemporary.empty()) unlink(fTemporary.c_str());
    }
    PendingImage(const PendingImage&) = delete;
    PendingImage& operator=(const PendingImage&) = delete;

    int FD() const { return fFD; }

    void Commit() {
        int fd = fFD;
        fFD = -1;
        if (close(fd) != 0) ThrowErrno("closing the image");
        if (rename(fTemporary.c_str(), fTarget.c_str()) != 0) ThrowErrno("naming the image");
        Forget();
        fTemporary.clear();
    }

private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};

    static void RemoveAndDie(int signal) {
        if (const char* path = sInterrupted) unlink(path);
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    void Forget() {
        sInterrupted = nullptr;
        for (int i = 0; i < 2; ++i)
            sigaction(kSignals[i], &fPrevious[i], nullptr);
    }

    static inline const char* volatile sInterrupted = nullptr;
    struct sigaction fPrevious[2] = {};
    std::string fTarget;
    std::string fTemporary;
    int fFD = -1;
};

// Prepares the builder and writes its volume into path in sectors of
// sectorSize bytes (the builder's own size when 0). The builder checks that
// it emitted the sectors it announced; nothing is left under path when any
// step fails.
inline void WriteImage(CISOBuilder& builder, const std::string& path, short sectorSize = 0) {
    builder.PrepareToBuild();
    PendingImage image(path);
    FileSectorizer sectorizer(image.FD(), sectorSize ? sectorSize : builder.GetSectorSize());
    if (OSErr err = builder.Build(&sectorizer)) LException::Throw(err);
    sectorizer.Finish();
    image.Commit();
}

// Runs work; on failure tells it on stderr with the path work had reached
// (it moves path on as it goes), leaves no file under the image's name (an
// older image is not what was asked for) and answers 1.
template <typename Work>
int Run(const char* tool, const std::string* const& path, const std::string& image, Work work) {
    try {
        work();
        return 0;
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "%s: %s: %s (errno %d)\n", tool, path->c_str(), e.what(), e.code().value());
    } catch (const LException& e) {
        // Without a message the text is the code itself.
        if (e.GetMessage().IsEmpty())
            std::fprintf(stderr, "%s: %s: %s\n", tool, path->c_str(), e.what());
        else
            std::fprintf(stderr, "%s: %s: %s (error %ld)\n", tool, path->c_str(), e.what(),
                         long(e.GetErrorCode()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path->c_str(), e.what());
    }
    unlink(image.c_str());
    return 1;
}

} // namespace imagetool
