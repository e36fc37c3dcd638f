// An image seen through its shadow file: reads come from the image until a
// piece of it was written, writes go to the shadow alone, so the image
// itself never changes. The shadow outlives the mount: attaching the image
// again with the same shadow shows the changes made before.
//
// The shadow file: a 4096-byte header ("KavorShadow 1" and NULs to 16
// bytes, the image's length as a big-endian 64-bit number, the piece size
// as a big-endian 32-bit number), a map of one bit per 4096-byte piece of
// the image (set: the piece lies in the shadow; padded to 4096 bytes), then
// the image's pieces at their own offsets, written ones only (a sparse
// file).
#pragma once

#include "diskarbitration/DAImageSource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DAShadowImageSource : public DAImageSource {
public:
    static constexpr UInt32 kPieceSize = 4096;

    // Opens the shadow at path, making it when it is missing. Null with an
    // error text when it cannot be made or belongs to an image of another
    // length or another form.
    static std::unique_ptr<DAShadowImageSource> Open(std::unique_ptr<DAImageSource> image,
                                                     const std::string& path, std::string& errorText);
    ~DAShadowImageSource() override;

    UInt64 Length() override { return fLength; }
    bool Read(UInt64 offset, size_t count, char* out) override;
    bool Writable() override { return true; }
    bool Write(UInt64 offset, size_t count, const char* in) override;
    bool Flush() override;

private:
    DAShadowImageSource(std::unique_ptr<DAImageSource> image, int fd, UInt64 length, std::vector<UInt8> map);
    bool InShadow(UInt64 piece) const { return fMap[piece / 8] & (1u << (piece % 8)); }
    // Brings a piece into the shadow (its image bytes first) and marks it.
    bool TakePiece(UInt64 piece);
    UInt64 DataStart() const;

    std::unique_ptr<DAImageSource> fImage;
    int fFd;
    UInt64 fLength;
    std::vector<UInt8> fMap;
    std::mutex fMutex;
};

// The bytes of a plain image file, read with pread.
class DAFileImageSource : public DAImageSource {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<DAFileImageSource> Open(const std::string& path);
    ~DAFileImageSource() override;
    UInt64 Length() override { return fLength; }
    bool Read(UInt64 offset, size_t count, char* out) override;

private:
    DAFileImageSource(int fd, UInt64 length) : fFd(fd), fLength(length) {}
    int fFd;
    UInt64 fLength;
};
