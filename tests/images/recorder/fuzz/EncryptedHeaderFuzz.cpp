// libFuzzer harness for the header of encrypted images: the input is an
// image file's tail, placed behind a stretch of blocks, and opened as the
// pass-phrase check and the readers open it (header test, key unwrapping
// with a pass phrase, a few block reads). Every failure must be a thrown or
// answered code, never a fault.
#include "files/Files.h"
#include "src/foundation/LException.h"
#include "src/images/CCompressedImageReader.h"
#include "src/images/CEncryptedFile.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& ScratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kavor-crypt-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte: how many 4096-byte blocks come before the tail.
    std::vector<uint8_t> file(size_t(data[0] % 4) * 4096, 0x11);
    file.insert(file.end(), data + 1, data + size);
    FILE* out = std::fopen(ScratchPath().c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);

    const TFSSpec spec(ScratchPath().c_str());
    CryptHdr header;
    if (CCompressedImageReader::GetCryptHdr(spec, &header) != 0) return 0;
    CCompressedImageReader::IsValidPassword(spec, "pass phrase");
    try {
        CEncryptedFile encrypted(spec, "pass phrase");
        encrypted.OpenFork(fsRdPerm, false);
        std::vector<char> buffer(8192);
        const Int64 length = encrypted.GetLength();
        for (Int64 at : {Int64(0), length - Int64(5000)}) {
            if (at < Int64(0) || at >= length) continue;
            const long n = long(std::min(Int64(long(buffer.size())), length - at).Value());
            encrypted.Read(buffer.data(), n, at);
        }
    } catch (const LException&) {
    }
    return 0;
}
