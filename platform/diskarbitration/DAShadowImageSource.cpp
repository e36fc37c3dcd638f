/*
 * Reads and writes an image through a copy-on-write file, in pieces of 4096 bytes. Open makes or
 * checks the shadow's header and loads its map into fMap; from then on the map decides whether a
 * piece is read from the shadow or the image. Write first has TakePiece copy untouched pieces in,
 * then stores the new bytes over them. Read and Write hold fMutex, which guards the map.
 * DAFileImageSource is the plain source, with the same ReadAll beneath it.
 */
#include "diskarbitration/DAShadowImageSource.h"

#include "base/Endian.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[16] = "KavorShadow 1";
constexpr size_t kHeaderSize = 4096;

UInt64 MapBytes(UInt64 length) {
    // Both divisions round up. An image of 209715200 bytes has 51200 pieces, whose bits take 6400
    // bytes, padded to 8192; its data then starts at 4096 + 8192 = 12288.
    const UInt64 pieces = (length + DAShadowImageSource::kPieceSize - 1) / DAShadowImageSource::kPieceSize;
    return ((pieces + 7) / 8 + kHeaderSize - 1) / kHeaderSize * kHeaderSize;
}

bool ReadAll(int fd, void* buffer, size_t count, UInt64 offset) {
    auto* bytes = static_cast<char*>(buffer);
    while (count > 0) {
        ssize_t got = pread(fd, bytes, count, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        // Past the end of a sparse shadow: pieces never written are zeros.
        if (got == 0) {
            std::memset(bytes, 0, count);
            return true;
        }
        bytes += got;
        count -= size_t(got);
        offset += UInt64(got);
    }
    return true;
}

bool WriteAll(int fd, const void* buffer, size_t count, UInt64 offset) {
    auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        ssize_t put = pwrite(fd, bytes, count, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= size_t(put);
        offset += UInt64(put);
    }
    return true;
}

} // namespace

std::unique_ptr<DAShadowImageSource> DAShadowImageSource::Open(std::unique_ptr<DAImageSource> image,
                                                               const std::string& path,
                                                               std::string& errorText) {
    const UInt64 length = image->Length();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        errorText = "cannot open the shadow file " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    fstat(fd, &st);
    std::vector<UInt8> map(MapBytes(length), 0);
    UInt8 header[kHeaderSize] = {};
    // A file just created and an empty one already there are treated alike: both get a header and
    // an all-zero map.
    if (st.st_size == 0) {
        std::memcpy(header, kMagic, sizeof kMagic);
        WriteBE64(header + 16, length);
        WriteBE32(header + 24, kPieceSize);
        if (!WriteAll(fd, header, sizeof header, 0) || !WriteAll(fd, map.data(), map.size(), kHeaderSize)) {
            errorText = "cannot write the shadow file " + path + ": " + std::strerror(errno);
            close(fd);
            return nullptr;
        }
    } else if (!ReadAll(fd, header, sizeof header, 0) || std::memcmp(header, kMagic, sizeof kMagic) != 0 ||
               ReadBE32(header + 24) != kPieceSize || ReadBE64(header + 16) != length ||
               !ReadAll(fd, map.data(), map.size(), kHeaderSize)) {
        errorText = "the file " + path + " is not a shadow of this image";
        close(fd);
        return nullptr;
    }
    // From here the object owns fd and closes it in its destructor.
    return std::unique_ptr<DAShadowImageSource>(
        new DAShadowImageSource(std::move(image), fd, length, std::move(map)));
}

DAShadowImageSource::DAShadowImageSource(std::unique_ptr<DAImageSource> image, int fd, UInt64 length,
                                         std::vector<UInt8> map)
    : fImage(std::move(image)), fFd(fd), fLength(length), fMap(std::move(map)) {}

DAShadowImageSource::~DAShadowImageSource() {
    Flush();
    close(fFd);
}

UInt64 DAShadowImageSource::DataStart() const {
    return kHeaderSize + fMap.size();
}

bool DAShadowImageSource::Read(UInt64 offset, size_t count, char* out) {
    std::lock_guard<std::mutex> lock(fMutex);
    while (count > 0) {
        // The request is cut at piece borders: 8000 bytes from 5000 become 3192 from piece 1, 4096
        // from piece 2 and 712 from piece 3, each looked up on its own.
        const UInt64 piece = offset / kPieceSize;
        const size_t within = size_t(std::min<UInt64>(count, (piece + 1) * kPieceSize - offset));
        const bool ok = InShadow(piece) ? ReadAll(fFd, out, within, DataStart() + offset)
                                        : fImage->Read(offset, within, out);
        if (!ok) return false;
        offset += within;
        out += within;
        count -= within;
    }
    return true;
}

bool DAShadowImageSource::TakePiece(UInt64 piece) {
    const UInt64 start = piece * kPieceSize;
    // The last piece may be short: with a length of 10000, piece 2 starts at 8192 and has 1808
    // bytes. The whole piece is copied, so a small write leaves the bytes around it as they are in
    // the image. The caller holds fMutex.
    const size_t size = size_t(std::min<UInt64>(kPieceSize, fLength - start));
    char bytes[kPieceSize];
    if (!fImage->Read(start, size, bytes) || !WriteAll(fFd, bytes, size, DataStart() + start)) return false;
    // The piece's data is in the shadow before its bit says so.
    fMap[piece / 8] |= UInt8(1u << (piece % 8));
    // Only the changed map byte is written: piece 10 is bit 2 of byte 1, at file offset 4097.
    return WriteAll(fFd, &fMap[piece / 8], 1, kHeaderSize + piece / 8);
}

bool DAShadowImageSource::Write(UInt64 offset, size_t count, const char* in) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (offset + count > fLength) return false;
    // count > 0 is tested first because offset + count - 1 would wrap for an empty write at offset
    // 0. 200 bytes at 4000 end at byte 4199 and so touch pieces 0 and 1.
    for (UInt64 piece = offset / kPieceSize; count > 0 && piece <= (offset + count - 1) / kPieceSize; ++piece)
        if (!InShadow(piece) && !TakePiece(piece)) return false;
    return count == 0 || WriteAll(fFd, in, count, DataStart() + offset);
}

bool DAShadowImageSource::Flush() {
    return fdatasync(fFd) == 0;
}

std::unique_ptr<DAFileImageSource> DAFileImageSource::Open(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    // The length is fixed here; if the file shrinks later, ReadAll fills the missing bytes with
    // zeros.
    return std::unique_ptr<DAFileImageSource>(new DAFileImageSource(fd, UInt64(st.st_size)));
}

DAFileImageSource::~DAFileImageSource() {
    close(fFd);
}

bool DAFileImageSource::Read(UInt64 offset, size_t count, char* out) {
    return ReadAll(fFd, out, count, offset);
}
