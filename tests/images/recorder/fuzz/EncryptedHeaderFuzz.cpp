// libFuzzer harness for the header of encrypted images: the input is an
// image file's tail, placed behind a stretch of blocks, and opened as the
// pass-phrase check and the readers open it (header test, key unwrapping
// with a pass phrase, a few block reads). Every failure must be a thrown or
// answered code, never a fault. The file goes after every run.
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/formats/CEncryptedFile.h"
#include "tests/images/FuzzScratchFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte: how many 4096-byte blocks come before the tail.
    std::vector<uint8_t> file(size_t(data[0] % 4) * 4096, 0x11);
    file.insert(file.end(), data + 1, data + size);
    const FuzzScratchFile scratch("kavor-crypt-fuzz", file.data(), file.size());

    const TFSSpec spec(scratch.Path());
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
