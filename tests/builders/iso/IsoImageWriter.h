// Building an ISO image file from a folder for the tests and the image
// tool: a sectorizer that writes the sectors into a file (leaving runs of
// zero sectors as holes, so that huge sparse sources stay cheap), and the
// few builder calls that turn a folder into an image.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/sectors/CSectorizer.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace isotest {

class FileSectorizer : public CSectorizer {
public:
    static constexpr long kCapacity = 64;

    FileSectorizer(int fd, short sectorSize)
        : CSectorizer(nullptr, kCapacity, sectorSize), fFD(fd), fStorage(size_t(kCapacity) * 2352) {
        fBuffer = fStorage.data();
    }

    // Sets the file's length to what was written, holes included.
    void Finish() {
        if (ftruncate(fFD, off_t(fOffset)) != 0) throw std::runtime_error("ftruncate");
    }

protected:
    void OutputSectors(char* data, long count) override {
        size_t bytes = size_t(count) * size_t(fSectorSize);
        bool zero = true;
        for (size_t i = 0; i < bytes && zero; ++i)
            zero = data[i] == 0;
        if (!zero && pwrite(fFD, data, bytes, off_t(fOffset)) != ssize_t(bytes))
            throw std::runtime_error("pwrite");
        fOffset += bytes;
    }

private:
    int fFD;
    std::vector<char> fStorage;
    unsigned long long fOffset = 0;
};

// Prepares the builder and writes its volume into path in sectors of
// sectorSize bytes (the builder's own size when 0).
inline void WriteImage(CISOBuilder& builder, const std::string& path, short sectorSize = 0) {
    builder.PrepareToBuild();
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("open " + path);
    FileSectorizer sectorizer(fd, sectorSize ? sectorSize : builder.GetSectorSize());
    OSErr err = builder.Build(&sectorizer);
    sectorizer.Finish();
    close(fd);
    if (err) throw std::runtime_error("Build failed: " + std::to_string(err));
}

// A builder whose tree is the folder at path, named volumeName.
inline OSErr AddFolder(CISOBuilder& builder, const std::string& path, const std::string& volumeName) {
    TCFString name(volumeName.c_str(), kCFStringEncodingUTF8);
    if (OSErr err = builder.AddHFSNode(0, TFSSpec(path.c_str()), &name, 1, nullptr, nullptr)) return err;
    return builder.UpdateNames(0, 1);
}

} // namespace isotest
