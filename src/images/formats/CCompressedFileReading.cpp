// Reading side of CCompressedFile: opening an image read only builds one
// merged chunk table with absolute positions; reads decode one chunk, or
// one 256 KB window of a raw or zero run, at a time. Every position and
// length the file states is checked before use.
#include "src/images/formats/CCompressedFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/ADCDecompress.h"
#include "src/images/formats/CMemResource.h"
#include "src/images/formats/UDIFReading.h"
#include "src/images/formats/UDIFTrailer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace UDIFLayout;
using namespace UDIFReadLimits;

namespace {

constexpr long kSector = 512;
constexpr long kSmallestImage = 4096;
// Resource-fork images beyond this are refused rather than loaded.
constexpr UInt64 kMaxResourceFork = 64 * 1024 * 1024;

// Turns a caught exception into a return code. A code of zero would read as noErr to the caller,
// so it becomes paramErr and the failure is kept.
OSErr CodeOf(const LException& e) {
    return OSErr(e.GetErrorCode() ? e.GetErrorCode() : paramErr);
}

const UInt8* Bytes(Handle h) {
    return reinterpret_cast<const UInt8*>(*h);
}

// Whether [offset, offset + length) lies inside [0, limit), without overflow.
bool Inside(UInt64 offset, UInt64 length, UInt64 limit) {
    // Testing offset first keeps limit - offset from going below zero. With offset 10, length 2^64
    // - 1 and limit 100, a plain sum would wrap to 9 and pass; here the length is compared with 90
    // and refused.
    return offset <= limit && length <= limit - offset;
}

// The caller owns the returned handle. The copy is needed because the resource data comes from
// objects local to OpenUDIF, while the tables must outlive them.
Handle CopyToHandle(const char* data, long size) {
    Handle h = NewHandle(size);
    if (!h) LException::Throw(kNilObjectErr);
    std::memcpy(*h, data, size_t(size));
    return h;
}

} // namespace

bool CCompressedFile::IsValidCompressedFile(const TFSSpec& spec, unsigned long long* length, const char* passPhrase) {
    try {
        // The type only has to be nonzero here, because type 0 would make the object a plain file
        // that never looks for an image.
        CCompressedFile file(spec, 1, passPhrase);
        file.OpenFork(fsRdPerm, false);
        const bool encoded = file.IsOpenEncoded();
        // Stored before the answer is returned, so a plain file that opens also reports its
        // length. When the open throws, the caller's variable is left untouched.
        if (length) *length = (unsigned long long)file.GetLength().Value();
        file.Close();
        return encoded;
    } catch (...) {
        return false;
    }
}

void CCompressedFile::OpenForReading() {
    DeallocateCompressionBuffers();
    fReadPosition = 0;
    const Int64 baseLength = CEncryptedFile::GetLength();
    // Besides refusing tiny files, this keeps the trailer offset below from becoming negative.
    if (baseLength < Int64(kSmallestImage)) LException::Throw(paramErr);
    UInt8 trailer[UDIFTrailer::kSize];
    CEncryptedFile::Read(trailer, UDIFTrailer::kSize, baseLength - Int64(UDIFTrailer::kSize));
    // The trailer is looked for at the end of the file first and then at its start; if neither
    // place has it, the older format is tried.
    if (ReadBE32(trailer) != 'koly') CEncryptedFile::Read(trailer, UDIFTrailer::kSize, Int64(0));
    if (ReadBE32(trailer) == 'koly')
        OpenUDIF(trailer, baseLength);
    else
        OpenNDIF();
    // A null table means no image was found: no buffers are allocated and fEncoded is not set, so
    // the file stays plain.
    if (fGlobalTable) {
        fUncompressed = new (std::nothrow) UInt8[kBufferBytes]();
        fCompressed = new (std::nothrow) UInt8[kBufferBytes]();
        if (!fUncompressed || !fCompressed) LException::Throw(kNilObjectErr);
        // Set only once both buffers exist. Reading just tests it for nonzero; how a chunk is
        // decoded depends on the type in its own run.
        fEncoded = fCompressionType;
    }
    CEncryptedFile::SetMark(Int64(0));
}

void CCompressedFile::OpenUDIF(const UInt8* trailer, Int64 baseLength) {
    const UInt64 base = UInt64(baseLength.Value());
    const UInt64 dataOffset = ReadBE64(trailer + UDIFTrailer::kDataForkOffset);
    const UInt64 dataLength = ReadBE64(trailer + UDIFTrailer::kDataForkLength);
    const UInt64 forkOffset = ReadBE64(trailer + UDIFTrailer::kResourceForkOffset);
    const UInt64 forkLength = ReadBE64(trailer + UDIFTrailer::kResourceForkLength);
    if (ReadBE32(trailer + UDIFTrailer::kSegmentCount) != 1) LException::Throw(paramErr);
    // Each range must fit in the file, and both together must leave room for the trailer. With a
    // base of 10000 bytes, 9488 remain, so a data part of 9000 and a fork of 600 each fit but are
    // refused as a pair. The sum cannot wrap, since the first two tests have already bounded both
    // terms.
    if (!Inside(dataOffset, dataLength, base) || !Inside(forkOffset, forkLength, base) ||
        dataLength + forkLength > base - UDIFTrailer::kSize)
        LException::Throw(paramErr);
    if (forkLength > kMaxResourceFork) LException::Throw(paramErr);

    std::vector<char> fork;
    ReadResourceForkImage(Int64(forkOffset), Int64(forkLength & 0xFFFFFFFF), fork);
    // Checked after loading because the bytes may have come from the file's own resource fork,
    // whose size the trailer does not give.
    if (fork.size() < size_t(CMemResource::kEmptyForkSize)) LException::Throw(paramErr);
    CMemResource resources(fork.data(), long(fork.size()), long(fork.size()));
    // The order matters: the partition tables must be loaded before they can be merged, and the
    // merged table is verified before its sector count is used for the logical length.
    FailOSErr(ReadUDIFResources(&resources));
    FailOSErr(GenerateGlobalBlkx());
    FailOSErr(VerifyBlkx(fGlobalTable));
    fDataForkOffset = Int64(dataOffset);
    fDataForkLength = Int64(dataLength);
    fLogicalLength = Int64(ReadBE64(Bytes(fGlobalTable) + kSectorCount) * kSector);
}

// The resource-fork image inside the file, or the file's own resource fork
// when the trailer names none.
void CCompressedFile::ReadResourceForkImage(Int64 offset, Int64 length, std::vector<char>& fork) {
    if (length != Int64(0)) {
        fork.resize(size_t(length.Value()));
        CEncryptedFile::Read(fork.data(), long(fork.size()), offset);
        return;
    }
    CBigFile resourceFork(fFile, true);
    resourceFork.OpenFork(fsRdPerm, true);
    const Int64 forkLength = resourceFork.GetLength();
    // The limit is applied again here, since the check in OpenUDIF saw only the length stated in
    // the trailer, which is zero on this path.
    if (forkLength > Int64(kMaxResourceFork)) LException::Throw(paramErr);
    fork.resize(size_t(forkLength.Value()));
    resourceFork.Read(fork.data(), long(fork.size()), Int64(0));
    resourceFork.Close();
}

void CCompressedFile::OpenNDIF() {
    Handle bcem = nullptr;
    LoadNDIFResources(fFile, &bcem);
    // Not an error: fGlobalTable is not set, and OpenForReading treats the file as plain.
    if (!bcem) return;
    fGlobalTable = BcemToBlkx(bcem);
    // Released before the result is tested, so a failed conversion does not leak it.
    DisposeHandle(bcem);
    if (!fGlobalTable) LException::Throw(kNilObjectErr);
    FailOSErr(VerifyBlkx(fGlobalTable));
    fLogicalLength = Int64(ReadBE64(Bytes(fGlobalTable) + kSectorCount) * kSector);
    // This format has no trailer to bound the stored data, so chunk offsets count from the start
    // of the file and are checked against its whole length.
    fDataForkLength = CEncryptedFile::GetLength();
    fDataForkOffset = 0;
}

// Converts an LException into a result code; other exceptions, such as a failed allocation in the
// standard library, pass through.
OSErr CCompressedFile::ReadUDIFResources(CMemResource* resources) {
    try {
        ReadUDIFResourcesX(resources);
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    }
}

void CCompressedFile::ReadUDIFResourcesX(CMemResource* resources) {
    char* data = nullptr;
    long size = 0;
    if (resources->GetResource('plst', 0, &data) || resources->GetResourceSize(data, &size))
        LException::Throw(paramErr);
    if (size < kListEntries ||
        UInt64(size) < UInt64(kListEntries) + UInt64(kEntrySize) * ReadBE16(reinterpret_cast<UInt8*>(data) + kListHeader + 6))
        LException::Throw(paramErr);
    fPartitionList = CopyToHandle(data, size);

    short count = 0;
    // At least one table is required, and the upper limit keeps the index below inside
    // fPartitionTables.
    if (resources->CountResources('blkx', &count) || count < 1 || count > kMaxPartitionTables)
        LException::Throw(paramErr);
    for (short i = 1; i <= count; ++i) {
        if (resources->GetIndResource('blkx', i, &data) || resources->GetResourceSize(data, &size))
            LException::Throw(paramErr);
        const UInt8* table = reinterpret_cast<UInt8*>(data);
        // The size is computed in 64 bits, so a huge run count cannot wrap to a small number and
        // pass. Later code can then walk the runs without checking the handle's size again.
        if (size < kBlkxHeaderSize || ReadBE32(table) != 'mish' ||
            UInt64(size) < UInt64(kBlkxHeaderSize) + UInt64(kRunSize) * ReadBE32(table + kRunCount))
            LException::Throw(paramErr);
        // Resource indexes start at 1 and slots at 0, so slot 0 is filled whenever this succeeds;
        // GenerateGlobalBlkx relies on that.
        fPartitionTables[i - 1] = CopyToHandle(data, size);
    }
}

// Joins the runs of the partition tables, in slot order, into one table with absolute positions.
// Nothing is assigned to fGlobalTable until the new table is complete, so a failure leaves the
// previous one in place.
OSErr CCompressedFile::GenerateGlobalBlkx() {
    if (!fPartitionList || !fPartitionTables[0]) return paramErr;
    UInt64 runs = 0;
    for (Handle table : fPartitionTables)
        if (table && BlkxRunCount(table) > 0) runs += BlkxRunCount(table) - 1;
    // Cleared memory matters: the header's first sector and data offset are not written below and
    // must be zero, because the runs already hold absolute positions.
    Handle global = NewHandleClear(kBlkxHeaderSize + long(runs + 1) * kRunSize);
    if (!global) return OSErr(kNilObjectErr);
    UInt8* g = reinterpret_cast<UInt8*>(*global);
    UInt64 sectors = 0;
    UInt64 stored = 0;
    UInt32 buffers = 0;
    UInt64 at = 0;
    for (Handle table : fPartitionTables) {
        if (!table) continue;
        const UInt64 first = ReadBE64(Bytes(table) + kFirstSector);
        const UInt64 dataOffset = ReadBE64(Bytes(table) + kDataOffset);
        buffers = std::max(buffers, ReadBE32(Bytes(table) + kBuffersNeeded));
        const UInt32 count = BlkxRunCount(table);
        for (UInt32 i = 0; i + 1 < count; ++i, ++at) {
            UDIFRun run = BlkxRun(table, i);
            // Sums that could wrap would place runs where the file does not.
            if (first >= kMaxSectors || run.firstSector >= kMaxSectors || run.sectorCount >= kMaxSectors - sectors) {
                DisposeHandle(global);
                return paramErr;
            }
            // Run positions are relative to their table: a run at sector 40 in a table starting at
            // sector 100 becomes sector 140.
            run.firstSector += first;
            // A run without stored bytes has no place in the data fork, so its offset is left as
            // it is.
            if (run.compLength) run.compOffset += dataOffset;
            // The test above keeps this total below kMaxSectors, which in turn keeps the
            // subtraction in that test from wrapping on the next run.
            sectors += run.sectorCount;
            stored += run.compLength;
            UInt8* r = g + kBlkxHeaderSize + at * kRunSize;
            WriteBE32(r, run.type);
            WriteBE32(r + 4, run.comment);
            WriteBE64(r + 8, run.firstSector);
            WriteBE64(r + 16, run.sectorCount);
            WriteBE64(r + 24, run.compOffset);
            WriteBE64(r + 32, run.compLength);
        }
    }
    // The terminator records where the image ends: the total sectors as its first sector and the
    // total stored bytes as its offset.
    UInt8* terminator = g + kBlkxHeaderSize + at * kRunSize;
    WriteBE32(terminator, kUDIFRunTerminator);
    WriteBE64(terminator + 8, sectors);
    WriteBE64(terminator + 24, stored);
    WriteBE32(g, 'mish');
    WriteBE32(g + 4, 1);
    WriteBE64(g + kSectorCount, sectors);
    WriteBE32(g + kBuffersNeeded, buffers);
    WriteBE32(g + kIdentifier, UInt32(-2));
    // The count includes the terminator, as in the source tables.
    WriteBE32(g + kRunCount, UInt32(at + 1));
    if (fGlobalTable) DisposeHandle(fGlobalTable);
    fGlobalTable = global;
    return noErr;
}

void CCompressedFile::ReadCompressed(void* bytes, long count, Int64 position) {
    // A position equal to the length is allowed, so an empty read at the end succeeds.
    if (position > fLogicalLength || position < Int64(0) || count < 0) LException::Throw(paramErr);
    fReadPosition = position;
    UInt8* out = static_cast<UInt8*>(bytes);
    while (count > 0) {
        const Int64 pieceEnd = fPieceStart + Int64(fFill);
        // The decoded piece is kept between calls, so small sequential reads decode a chunk once.
        // Its end is exclusive: the byte at pieceEnd belongs to the next piece.
        if (fFill == 0 || fReadPosition < fPieceStart || fReadPosition >= pieceEnd)
            LoadChunkForOffset(UInt64(fReadPosition.Value()));
        // Copies no further than the end of the piece. For 1000 bytes at 261944 with a piece
        // covering 0 to 262144, the first pass copies 200 and the next loads a new piece for the
        // other 800.
        const long n = long(std::min(Int64(count), fPieceStart + Int64(fFill) - fReadPosition).Value());
        std::memcpy(out, fUncompressed + (fReadPosition - fPieceStart).Value(), size_t(n));
        out += n;
        count -= n;
        fReadPosition = fReadPosition + Int64(n);
    }
}

void CCompressedFile::LoadChunkForOffset(UInt64 offset) {
    // Marks the buffer empty before it is overwritten, so a failed load cannot leave old or
    // partial bytes to be served by the next read.
    fFill = 0;
    UDIFRun run;
    FailOSErr(GetChunkInfoForOffset(fGlobalTable, offset, run));
    const UInt64 runStart = run.firstSector * kSector;
    const UInt64 runBytes = run.sectorCount * kSector;
    // Raw and zero runs can be entered at any point and may be longer than the buffer, so they are
    // taken in windows. A compressed run has to be decoded from its start, as a whole.
    const bool windowed = run.type <= kUDIFRunIgnore || run.type == kUDIFRunZeroFill;
    if (!windowed) {
        // Both sizes come from the file and must be checked before either buffer is filled.
        if (runBytes > kMaxChunk || run.compLength > kMaxChunk) LException::Throw(paramErr);
        ReadBaseChecked(fCompressed, run.compOffset, run.compLength);
        FailOSErr(Decompress(run, fCompressed, fUncompressed));
        fPieceStart = Int64(runStart);
        fFill = long(runBytes);
        return;
    }
    // Rounds down to a window boundary within the run. With 256 KB windows, byte 600000 of a run
    // falls in the window at 524288; if the run has 700416 bytes, that window is cut to 176128.
    const UInt64 window = (offset - runStart) / kMaxChunk * kMaxChunk;
    const UInt64 length = std::min(runBytes - window, kMaxChunk);
    if (run.type == kUDIFRunRaw)
        ReadBaseChecked(fUncompressed, run.compOffset + window, length);
    else
        std::memset(fUncompressed, 0, size_t(length));
    fPieceStart = Int64(runStart + window);
    fFill = long(length);
}

// Stored bytes at a data-fork offset; -50 when they would leave the data fork.
void CCompressedFile::ReadBaseChecked(void* bytes, UInt64 offset, UInt64 count) {
    // The offset is relative to the data fork, so it is checked against that fork's length before
    // the fork's own position is added.
    if (!Inside(offset, count, UInt64(fDataForkLength.Value()))) LException::Throw(paramErr);
    CEncryptedFile::Read(bytes, long(count), fDataForkOffset + Int64(offset));
}

OSErr CCompressedFile::Decompress(const UDIFRun& run, const UInt8* input, UInt8* output) {
    try {
        DecompressX(run, input, output);
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    }
}

void CCompressedFile::DecompressX(const UDIFRun& run, const UInt8* input, UInt8* output) {
    const UInt64 expected = run.sectorCount * kSector;
    // A run of no sectors succeeds whatever its type, before the type is looked at.
    if (expected == 0) return;
    switch (run.type) {
    case kUDIFRunZlib: {
        // On entry this is the room in the output, which stops zlib from writing past the expected
        // size; on return it is the number of bytes produced.
        uLongf produced = uLongf(expected);
        const int result = uncompress(output, &produced, input, uLong(run.compLength));
        if (result != Z_OK) LException::Throw(result);
        // A short result is refused, because the rest of the chunk would be bytes left from an
        // earlier one.
        if (produced != expected) LException::Throw(paramErr);
        return;
    }
    case kUDIFRunADC:
    case kUDIFRunADCOld:
        if (long err = ADCDecompressData(input, long(run.compLength), output, long(expected)))
            LException::Throw(SInt32(err));
        return;
    // LoadChunkForOffset fills these itself; a direct call gets the same zeros, and the input is
    // not read.
    case kUDIFRunZero:
    case kUDIFRunIgnore:
    case kUDIFRunZeroFill:
        std::memset(output, 0, size_t(expected));
        return;
    case kUDIFRunRaw:
        // The size comes from the sector count, not compLength, so the input must hold that many
        // bytes.
        std::memcpy(output, input, size_t(expected));
        return;
    default:
        LException::Throw(paramErr);
    }
}
