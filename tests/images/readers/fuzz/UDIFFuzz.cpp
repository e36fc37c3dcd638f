// libFuzzer harness for the readers of compressed images. The first input
// byte picks the target: a whole image file opened and read through
// CCompressedFile (trailer, resource-fork image, chunk tables, chunks), a
// 'bcem' chunk list turned into a chunk table and searched, or an ADC
// stream decoded. Every failure must be a thrown code, never a fault. The
// image file goes after every run.
#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/ADCDecompress.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/formats/UDIFReading.h"
#include "tests/images/FuzzScratchFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void FuzzImageFile(const uint8_t* data, size_t size) {
    const FuzzScratchFile scratch("kavor-udif-fuzz", data, size);
    try {
        CCompressedFile file(TFSSpec(scratch.Path()), 1, nullptr);
        file.OpenFork(fsRdPerm, false);
        if (!file.IsOpenEncoded()) return;
        // Reads a bounded stretch, piece by piece, from a few places.
        std::vector<uint8_t> buffer(70000);
        const Int64 length = file.GetLength();
        for (Int64 at : {Int64(0), length / Int64(2), length - Int64(1000)}) {
            if (at < Int64(0)) continue;
            for (int i = 0; i < 8 && at < length; ++i) {
                const long n = long(std::min(Int64(long(buffer.size())), length - at).Value());
                file.Read(buffer.data(), n, at);
                at = at + Int64(n);
            }
        }
    } catch (const LException&) {
    }
}

void FuzzChunkList(const uint8_t* data, size_t size) {
    Handle bcem = NewHandle(long(size));
    if (!bcem) return;
    if (size) std::memcpy(*bcem, data, size);
    Handle table = BcemToBlkx(bcem);
    DisposeHandle(bcem);
    if (!table) return;
    if (VerifyBlkx(table) == 0) {
        UDIFRun run;
        for (UInt64 offset : {UInt64(0), UInt64(512) * 3, UInt64(1) << 40})
            GetChunkInfoForOffset(table, offset, run);
    }
    DisposeHandle(table);
}

void FuzzADC(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const long expected = long(data[0]) << 8 | data[1];
    std::vector<uint8_t> out(size_t(expected) + 1);
    ADCDecompressData(data + 2, long(size - 2), out.data(), expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
    case 0:
        FuzzImageFile(data + 1, size - 1);
        break;
    case 1:
        FuzzChunkList(data + 1, size - 1);
        break;
    default:
        FuzzADC(data + 1, size - 1);
        break;
    }
    return 0;
}
