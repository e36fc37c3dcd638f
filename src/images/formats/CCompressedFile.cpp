/*
 * Lets a compressed UDIF disk image be used through the ordinary file calls. Written bytes collect
 * in fUncompressed; EmptyBufferX cuts a chunk off the front, compresses it, appends it to the data
 * fork and records it as a run in its partition's table. Close flushes the rest and then writes
 * the XML, the resource data and the trailer behind the data. Files opened read-only go through
 * ReadCompressed instead. While fEncoded is 0, calls pass straight to CEncryptedFile. Compressed
 * writing is strictly sequential, since stored chunks are not revisited.
 */
#include "src/images/formats/CCompressedFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/images/formats/CMemResource.h"
#include "src/images/formats/MLZCompress.h"
#include "src/images/formats/UDIFTrailer.h"
#include "src/images/checksums/UHDIChecksum.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

using namespace UDIFLayout;

unsigned long CCompressedFile::sPreferredUDIFFormat = 1;
unsigned long CCompressedFile::sPreferredChecksumType = kHDIChecksumCRC32;

namespace {

constexpr long kSector = 512;
constexpr short kModeDecoding = 1;
constexpr short kModeRaw = 2;
constexpr long kTrailerSize = UDIFTrailer::kSize;
constexpr short kResourceAttributes = 0x50;
constexpr long kMaxMapEntries = 63;
constexpr long kISODescriptor = 32768;

// A code of 0 becomes paramErr, because callers read 0 as success.
OSErr CodeOf(const LException& e) {
    return OSErr(e.GetErrorCode() ? e.GetErrorCode() : paramErr);
}

UInt8* Bytes(Handle h) {
    return reinterpret_cast<UInt8*>(*h);
}

// Zero-fills the field and then copies; text that fills the width has no terminating zero.
void SetField(UInt8* at, const void* text, size_t length, size_t width = 32) {
    std::memset(at, 0, width);
    std::memcpy(at, text, std::min(length, width));
}

void SetField(UInt8* at, const char* text) {
    SetField(at, text, std::strlen(text));
}

// Compares all 32 bytes including the padding, so a longer name with the same beginning does not
// match.
bool FieldIs(const UInt8* at, const char* text) {
    UInt8 expected[32];
    SetField(expected, text);
    return std::memcmp(at, expected, 32) == 0;
}

// The length test comes first because the descriptor lies 32768 bytes in, beyond the end of a
// short buffer.
bool IsISODescriptor(const UInt8* data, long length) {
    return length > 65535 && data[kISODescriptor] == 1 && std::memcmp(data + kISODescriptor + 1, "CD001", 5) == 0;
}

UInt16 EntryCount(Handle list) {
    return ReadBE16(Bytes(list) + kListHeader + 6);
}

UInt8* Entry(Handle list, long index) {
    return Bytes(list) + kListEntries + index * kEntrySize;
}

// The list begins with a copy of the disk's block 0, so 'ER' shows that there was a driver map.
// The list made for a single volume has zeros there.
bool HasDriverMap(Handle list) {
    return list && ReadBE16(Bytes(list)) == 'ER';
}

} // namespace

CCompressedFile::CCompressedFile(const TFSSpec& spec, unsigned long compressionType, const char* passPhrase)
    : CEncryptedFile(spec, passPhrase),
      fCompressionType(compressionType),
      fImageFormat(sPreferredUDIFFormat),
      fChecksumType(sPreferredChecksumType) {
    UHDIChecksum::Init(fMasterChecksum, fChecksumType);
    UHDIChecksum::Init(fDataChecksum, fChecksumType);
}

CCompressedFile::~CCompressedFile() {
    // An exception must not leave a destructor, so a failed flush goes unreported here. Callers
    // that need the result must call Close themselves.
    try {
        CCompressedFile::Close();
    } catch (...) {
    }
    DeallocateCompressionBuffers();
}

// ---- opening and the file operations ----

void CCompressedFile::OpenFork(signed char permission, bool raw) {
    CEncryptedFile::OpenFork(permission, raw);
    fPermission = permission;
    fOpenMode = raw ? kModeRaw : kModeDecoding;
    fEncoded = 0;
    // With fEncoded still 0, a raw fork or a file without compression behaves as a plain
    // CEncryptedFile.
    if (raw || fCompressionType == 0) return;
    if (permission == fsRdPerm) {
        try {
            OpenForReading();
        } catch (...) {
            // Undoes the opening completely before passing on the original error, so that a later
            // Close finds nothing to flush.
            DeallocateCompressionBuffers();
            fEncoded = 0;
            fOpenMode = 0;
            CEncryptedFile::Close();
            throw;
        }
        return;
    }
    try {
        // Any permission but fsRdPerm starts a new image: the existing contents are cut off here.
        CEncryptedFile::SetLength(Int64(0));
        CEncryptedFile::SetMark(Int64(0));
        DeallocateCompressionBuffers();
        fUncompressed = new UInt8[kBufferBytes]();
        fCompressed = new UInt8[kBufferBytes]();
    } catch (...) {
        DeallocateCompressionBuffers();
        fOpenMode = 0;
        CEncryptedFile::Close();
        // Whatever failed above, the caller sees kNilObjectErr.
        LException::Throw(kNilObjectErr);
    }
    fDataForkOffset = 0;
    // Set only once both buffers exist, as it makes Write compress and Close flush.
    fEncoded = fCompressionType;
    UHDIChecksum::Init(fMasterChecksum, fChecksumType);
    UHDIChecksum::Init(fDataChecksum, fChecksumType);
}

void CCompressedFile::Close() {
    OSErr err = noErr;
    if (fOpenMode == kModeDecoding && fEncoded) {
        // The error is held back until the buffers are released and the file is closed, and thrown
        // last. A second Close finds fOpenMode 0 and does not flush again.
        if (fPermission != fsRdPerm) err = Flush();
        DeallocateCompressionBuffers();
        fEncoded = 0;
    }
    fOpenMode = 0;
    CEncryptedFile::Close();
    if (err) LException::Throw(err);
}

bool CCompressedFile::IsOpenEncoded() {
    return fEncoded != 0 || CEncryptedFile::IsOpenEncoded();
}

Int64 CCompressedFile::GetLength() {
    if (IsReading()) return fLogicalLength;
    return fEncoded ? End() : CEncryptedFile::GetLength();
}

void CCompressedFile::SetLength(Int64 length) {
    if (!fEncoded) return CEncryptedFile::SetLength(length);
    if (IsReading()) LException::Throw(paramErr);
    // While writing, only the present end is accepted: an image being compressed can be neither
    // extended nor cut by setting its length.
    if (length != End()) LException::Throw(paramErr);
}

Int64 CCompressedFile::GetMark() {
    if (IsReading()) return fReadPosition;
    return fEncoded ? End() : CEncryptedFile::GetMark();
}

void CCompressedFile::SetMark(Int64 mark) {
    if (!fEncoded) return CEncryptedFile::SetMark(mark);
    if (IsReading()) {
        // Reading may go to any position; writing, below, may only stay at the end.
        fReadPosition = mark;
        return;
    }
    if (mark != End()) LException::Throw(paramErr);
}

void CCompressedFile::Allocate(Int64 length) {
    // Ignored for compressed files, since the length given counts uncompressed bytes and not the
    // space the image will take.
    if (!fEncoded) CEncryptedFile::Allocate(length);
}

void CCompressedFile::Read(void* buffer, long count, Int64 offset) {
    if (IsReading()) return ReadCompressed(buffer, count, offset);
    if (fEncoded) LException::Throw(paramErr);
    CEncryptedFile::Read(buffer, count, offset);
}

void CCompressedFile::Write(void* buffer, long count, Int64 offset) {
    if (!fEncoded) return CEncryptedFile::Write(buffer, count, offset);
    if (IsReading()) LException::Throw(paramErr);
    WriteCompressed(buffer, count, offset);
}

void CCompressedFile::ReadSome(void* buffer, long count) {
    Read(buffer, count, GetMark());
}

void CCompressedFile::WriteSome(void* buffer, long count) {
    Write(buffer, count, GetMark());
}

void CCompressedFile::WriteBase(const void* bytes, long count, Int64 offset) {
    // The qualified call bypasses this class's Write, which would take the finished output for new
    // data to compress.
    CEncryptedFile::Write(const_cast<void*>(bytes), count, offset);
}

void CCompressedFile::DeallocateCompressionBuffers() {
    // Every pointer and handle is cleared after release, so repeated calls do no harm. OpenFork
    // also relies on this to reset the counters before a new image.
    delete[] fUncompressed;
    delete[] fCompressed;
    fUncompressed = fCompressed = nullptr;
    if (fPartitionList) DisposeHandle(fPartitionList);
    fPartitionList = nullptr;
    if (fGlobalTable) DisposeHandle(fGlobalTable);
    fGlobalTable = nullptr;
    fPieceStart = 0;
    for (Handle& table : fPartitionTables) {
        if (table) DisposeHandle(table);
        table = nullptr;
    }
    fFill = 0;
    fCompressedLength = 0;
    fLogicalLength = 0;
    fDataForkLength = 0;
}

// ---- writing ----

void CCompressedFile::WriteCompressed(const void* bytes, long count, Int64 position) {
    if (count < 0 || position != End()) LException::Throw(paramErr);
    auto* in = static_cast<const UInt8*>(bytes);
    while (count > 0) {
        long n = std::min(count, kChunkBytes - fFill);
        std::memcpy(fUncompressed + fFill, in, size_t(n));
        fFill += n, in += n, count -= n;
        // EmptyBuffer may take less than the whole buffer and moves the remainder to the front. On
        // a disk with a driver map the first call takes sector 0 alone, so the next round has room
        // for just 512 bytes.
        if (fFill == kChunkBytes) {
            if (OSErr err = EmptyBuffer()) LException::Throw(err);
        }
    }
}

OSErr CCompressedFile::EmptyBuffer() {
    try {
        EmptyBufferX();
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return OSErr(kNilObjectErr);
    }
}

void CCompressedFile::EmptyBufferX() {
    // fLogicalLength counts only bytes already stored, so this is the sector at the front of the
    // buffer.
    const UInt64 s = UInt64((fLogicalLength / Int64(kSector)).Value());
    UInt64 n = UInt64(fFill / kSector);
    // Less than a sector stays in the buffer until more data or the padding in FlushX completes
    // it.
    if (n == 0) return;
    // The partition map and volume headers are at the start of the disk, so the list has to be
    // made from the first buffer, before anything is moved out of it.
    if (!fPartitionList) MakeUDIFPartitionList(fUncompressed, fFill);
    // Besides choosing the table slot, this shortens n so that a chunk does not run into the next
    // partition.
    const long p = GetMaxRequestInPartition(s, n);
    // No table is ever kept past the last slot.
    if (n == 0 || p < 0 || p >= kMaxPartitionTables) LException::Throw(paramErr);
    if (!fPartitionTables[p]) StartTable(p, s, n);
    Handle table = fPartitionTables[p];
    LimitChunk(table, s, n);

    const UInt32 s32 = UInt32(s);
    // Markers 4 and 5 coincide when an alternate HFS header directly follows the allocation
    // blocks; an ignore run is then recorded ahead of the header's chunk.
    if (s32 == BlkxMarker(table, 4) && s32 == BlkxMarker(table, 5)) {
        UDIFRun ignored;
        ignored.type = kUDIFRunIgnore;
        if (OSErr err = AddRun(table, ignored)) LException::Throw(err);
    }
    // '+beg' goes in before the run at marker 0, and '+end' after the run that reaches marker 2,
    // so the two comments enclose the HFS Plus volume.
    if (s32 == BlkxMarker(table, 0)) AddComment(table, '+beg');

    UDIFRun run;
    run.type = UInt32(fCompressionType);
    run.sectorCount = n;
    if (OSErr err = Compress(run, fUncompressed, fCompressed)) LException::Throw(err);
    fCompressedLength = long(run.compLength);
    // A run of zeros has no stored bytes and writes nothing.
    if (run.compLength) WriteBase(fCompressed, long(run.compLength), fDataForkOffset + fDataForkLength);
    if (OSErr err = AddRun(table, run)) LException::Throw(err);

    const unsigned long bytes = static_cast<unsigned long>(n * kSector);
    // The data checksum covers the bytes as stored, the table checksum the bytes as uncompressed.
    // A zero run therefore counts in the table's sum only, without the buffer being read again.
    if (run.type == kUDIFRunZero) {
        UHDIChecksum::UpdateWithConstant(fTableChecksums[p], 0, bytes);
    } else if (run.type != kUDIFRunIgnore) {
        UHDIChecksum::Update(fDataChecksum, fCompressed, static_cast<unsigned long>(run.compLength));
        UHDIChecksum::Update(fTableChecksums[p], fUncompressed, bytes);
    }
    // The totals advance only after the chunk is written and recorded, since its position and
    // first sector were taken from them.
    fLogicalLength += Int64(bytes);
    fDataForkLength += Int64(run.compLength);
    // The remainder may overlap its new place, hence memmove.
    std::memmove(fUncompressed, fUncompressed + bytes, size_t(fFill - long(bytes)));
    fFill -= long(bytes);
    if (UInt32(s + n) == BlkxMarker(table, 2)) AddComment(table, '+end');
}

void CCompressedFile::AddComment(Handle table, UInt32 comment) {
    UDIFRun run;
    run.type = kUDIFRunComment;
    run.comment = comment;
    if (OSErr err = AddRun(table, run)) LException::Throw(err);
}

// A new chunk table for the partition that starts at sector. Its markers
// locate the volume structures of an HFS partition, so that the alternate
// volume headers get chunks of their own and an embedded HFS Plus volume is
// marked by comments.
void CCompressedFile::StartTable(long slot, UInt64 sector, UInt64 count) {
    // With a driver map, slot 0 is block 0 and gets identifier -1, and slot 1 belongs to entry 0.
    // Without one, slot 0 belongs to entry 0.
    const SInt32 identifier = HasDriverMap(fPartitionList) ? SInt32(slot - 1) : SInt32(slot);
    Handle table = NewBlkx(sector, UInt64(fDataForkLength.Value()), identifier);
    fPartitionTables[slot] = table;
    UHDIChecksum::Init(fTableChecksums[slot], fChecksumType);
    // All ones stands for a marker that is not set.
    UInt32 m[6] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // The volume header is two sectors into the partition, so at least three sectors must be in
    // the buffer.
    if (identifier >= 0 && identifier < EntryCount(fPartitionList) &&
        FieldIs(Entry(fPartitionList, identifier) + kPMType, "Apple_HFS") && count > 2) {
        const UInt32 first = UInt32(sector);
        const UInt8* header = fUncompressed + 1024;
        const UInt16 signature = ReadBE16(header);
        if (signature == 'BD') {
            // Sectors per allocation block: 4096 bytes give 8.
            const UInt32 k = ReadBE32(header + 20) / kSector;
            const UInt32 allocationStart = ReadBE16(header + 28);
            if (ReadBE16(header + 124) == 'H+') {
                // An embedded volume is placed in allocation blocks. With allocationStart 16,
                // first block 2, 100 blocks and k 8, it runs from sector 32 to 832 of the
                // partition, and marker 1 is at 824, eight sectors before its end.
                UInt32 start = allocationStart + ReadBE16(header + 126) * k;
                UInt32 end = start + ReadBE16(header + 128) * k;
                m[0] = first + start, m[1] = first + end - 8, m[2] = first + end;
            }
            m[3] = first + allocationStart;
            // Markers 3 and 4 enclose the HFS allocation blocks; LimitChunk looks for the
            // alternate header from marker 4 on.
            m[4] = m[3] + ReadBE16(header + 18) * k;
        } else if (signature == 'H+') {
            // A plain HFS Plus volume fills the range itself: block count times sectors per block.
            UInt32 size = ReadBE32(header + 44) * (ReadBE32(header + 40) / kSector);
            m[0] = first, m[1] = first + size - 8, m[2] = first + size;
        }
    }
    for (int i = 0; i < 6; ++i)
        SetBlkxMarker(table, i, m[i]);
}

void CCompressedFile::LimitChunk(Handle table, UInt64 sector, UInt64& count) {
    const UInt32 s = UInt32(sector);
    auto sectorBegins = [&](UInt64 i, UInt16 signature) { return ReadBE16(fUncompressed + i * kSector) == signature; };
    // The alternate HFS Plus header is the second last sector of the volume, the seventh of the
    // final eight. Six sectors go first, then the next line gives the header a chunk of one
    // sector.
    if (s == BlkxMarker(table, 1) && count > 6 && sectorBegins(6, 'H+')) count = 6;
    if (s == BlkxMarker(table, 1) + 6 && sectorBegins(0, 'H+')) count = 1;
    // The alternate HFS header is searched for in the buffered sectors only. Once marker 5 is set,
    // the loop at the end stops the chunk before it, and the next chunk holds the header alone.
    if (s == BlkxMarker(table, 4)) {
        for (UInt64 i = 0; i < count; ++i) {
            if (sectorBegins(i, 'BD')) {
                SetBlkxMarker(table, 5, UInt32(s + i));
                break;
            }
        }
    }
    if (s == BlkxMarker(table, 5) && sectorBegins(0, 'BD')) count = 1;
    // A chunk never crosses a marker: from sector 100 with 512 sectors and a marker at 300, 200
    // remain. Markers at s itself are skipped, so the count cannot fall to 0.
    for (int i = 0; i < 6; ++i) {
        const UInt32 m = BlkxMarker(table, i);
        if (s < m && UInt64(m) < sector + count) count = m - s;
    }
}

OSErr CCompressedFile::Compress(UDIFRun& run, const UInt8* input, UInt8* output) {
    run.compLength = 0;
    run.compOffset = 0;
    if (run.sectorCount == 0) return noErr;
    try {
        const long length = long(run.sectorCount * kSector);
        // For a chunk of 262144 bytes the limit is 259522.
        const UInt64 limit = UInt64(length) * 99 / 100;  // the stored form must save 1 %
        // Tested before compressing, as an all-zero chunk needs only its run and no stored data.
        if (IsNullBuffer(input, length)) {
            run.type = kUDIFRunZero;
            return noErr;
        }
        bool packed = false;
        // Either ADC kind is recorded as kUDIFRunADC; all other kinds are compressed with zlib.
        if (run.type == kUDIFRunADC || run.type == kUDIFRunADCOld) {
            long written = long(limit);
            packed = MLZCompressData(input, length, output, &written) == noErr && written < length;
            run.type = kUDIFRunADC;
            run.compLength = UInt64(written);
        } else {
            uLongf written = uLongf(limit);
            // compress2 fails when the result would exceed the limit, which sends the chunk to the
            // raw form below. Level 1 is zlib's fastest.
            packed = compress2(output, &written, input, uLong(length), 1) == Z_OK && long(written) < length;
            run.type = kUDIFRunZlib;
            run.compLength = UInt64(written);
        }
        if (!packed) {
            // The caller writes from output, so raw data has to be copied there too.
            std::memcpy(output, input, size_t(length));
            run.type = kUDIFRunRaw;
            run.compLength = UInt64(length);
        }
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    }
}

// ---- the partition list ----

void CCompressedFile::MakeUDIFPartitionList(const UInt8* data, long length) {
    // The factor is the size of a map block in 512-byte sectors; a negative one means that no
    // partition map was found.
    const int f = PartitionMapFactor(data, length);
    if (f < 0) {
        // A single volume, named after its file system where one is found.
        Handle list = NewHandleClear(kListEntries + 2 * kEntrySize);
        if (!list) LException::Throw(kNilObjectErr);
        // Stored in the member at once, so that DeallocateCompressionBuffers frees it if a later
        // step throws.
        fPartitionList = list;
        UInt8* b = Bytes(list);
        WriteBE16(b + 2, kSector);
        // Nothing has been stored yet at this point; FlushX fills in the real sector counts.
        WriteBE32(b + 4, UInt32(((fLogicalLength + Int64(kSector - 1)) / Int64(kSector)).Value()));
        WriteBE16(b + kListHeader, 0x0201);
        WriteBE16(b + kListHeader + 2, kSector);
        WriteBE16(b + kListHeader + 4, 0);
        WriteBE16(b + kListHeader + 6, 1);
        UInt8* e = Entry(list, 0);
        UInt32 status = 0x200010;
        SetField(e + kPMName, "Single Volume");
        SetField(e + kPMType, "Apple_XXX");
        // The first file system recognised wins, so a disk with both HFS and ISO 9660 structures
        // is listed as HFS. Shorter buffers keep the general name and type.
        if (length > 65535) {
            if (ReadBE16(data + 1024) == 'BD') {
                SetField(e + kPMName, data + 1024 + 37, std::min<size_t>(data[1024 + 36], 32));
                SetField(e + kPMType, "Apple_HFS");
            } else if (ReadBE16(data + 1024) == 'H+') {
                SetField(e + kPMType, "Apple_HFS");
            } else if (ReadBE32(data + 7168) == 'LABL') {
                SetField(e + kPMName, data + 7186, 32);
                SetField(e + kPMType, "Apple_UFS");
            } else if (data[0] == 0xEB && data[510] == 0x55 && data[511] == 0xAA) {
                size_t n = 11;
                while (n > 0 && data[43 + n - 1] <= 0x20) --n;
                SetField(e + kPMName, data + 43, n);
                SetField(e + kPMType, "DOS");
            } else if (IsISODescriptor(data, length)) {
                SetField(e + kPMName, data + kISODescriptor + 40, 32);
                SetField(e + kPMType, "Apple_ISO");
                status = 0x600010;
            }
        }
        const UInt32 sectors = UInt32(((fLogicalLength + Int64(kSector - 1)) / Int64(kSector)).Value());
        WriteBE16(e, 'PM');
        WriteBE32(e + kPMBlockCount, sectors);
        WriteBE32(e + kPMDataCount, sectors);
        WriteBE32(e + kPMStatus, status);
        WriteBE16(e + kPMSourceMarker, 0xFFFF);
        WriteBE16(e + kPMSourceIndex, 0xFFFF);
        return;
    }

    const UInt8* firstEntry = data + kSector * f;
    // The map's own entry count is bounded by the sectors in the buffer and by the table slots, so
    // a wrong count in the map cannot lead the loop past either.
    long maximum = std::min<long>({long(ReadBE32(firstEntry + kPMMapBlockCount)), length / kSector - 1,
                                   kMaxMapEntries});
    if (maximum < 0) maximum = 0;
    Handle list = NewHandleClear(kListEntries + kEntrySize * (maximum + 1));
    if (!list) LException::Throw(kNilObjectErr);
    fPartitionList = list;
    std::memcpy(Bytes(list), data, kSector);
    FixupDDM(Bytes(list));
    WriteBE16(Bytes(list) + kListHeader, 0x0201);
    WriteBE16(Bytes(list) + kListHeader + 2, UInt16(kSector * f));
    WriteBE16(Bytes(list) + kListHeader + 4, UInt16(ReadBE32(firstEntry + kPMBlockCount)));

    long made = 0;
    UInt32 after = 0;
    while (made < maximum) {
        const long index = GetNextPMEntry(data, length, after);
        if (index < 0) break;
        // Block 0 is the driver map, so entry 0 is one map block in: with f 4, at byte 2048.
        const UInt8* source = data + (index + 1) * kSector * f;
        after = ReadBE32(source + kPMStart);
        UInt8* e = Entry(list, made);
        std::memcpy(e, source, kEntrySize);
        if (f != 1) {
            // Positions are converted from map blocks to 512-byte sectors: with f 4, start 16
            // becomes 64.
            for (long field : {kPMStart, kPMBlockCount, kPMDataStart, kPMBootStart})
                WriteBE32(e + field, ReadBE32(e + field) * UInt32(f));
            WriteBE32(e + kPMStatus, ReadBE32(e + kPMStatus) | 0x00400000);
        }
        WriteBE16(e + kPMSourceMarker, 0xFFFF);
        WriteBE16(e + kPMSourceIndex, UInt16(index));
        if (made == 0) {
            // The map's own partition runs from block 1.
            UInt32 blocks = ReadBE32(e + kPMStart) + ReadBE32(e + kPMBlockCount) - 1;
            WriteBE32(e + kPMBlockCount, blocks);
            WriteBE32(e + kPMStart, 1);
            WriteBE16(Bytes(list) + kListHeader + 4, UInt16(blocks));
        } else {
            UInt8* previous = Entry(list, made - 1);
            // Each entry is stretched to the start of the next, so no sectors are left between
            // partitions. Start 64 with 100 blocks becomes 136 blocks when the next entry starts
            // at 200.
            WriteBE32(previous + kPMBlockCount, ReadBE32(e + kPMStart) - ReadBE32(previous + kPMStart));
            if (made == 1) WriteBE16(Bytes(list) + kListHeader + 4, UInt16(ReadBE32(previous + kPMBlockCount)));
            if (FieldIs(e + kPMType, "Apple_Patches")) WriteBE32(e + kPMBootEntry, UInt32(f));
        }
        WriteBE16(Bytes(list) + kListHeader + 6, UInt16(++made));

        if (made == 1 && IsISODescriptor(data, length)) {
            // An ISO 9660 volume beside the map gets an entry of its own.
            ++maximum;
            // Resizing may move the block, so the entry pointers are fetched again afterwards.
            SetHandleSize(list, kListEntries + kEntrySize * (maximum + 1));
            if (MemError()) LException::Throw(kNilObjectErr);
            UInt8* first = Entry(list, 0);
            UInt8* iso = Entry(list, made);
            std::memset(iso, 0, kEntrySize * 2);
            const UInt8* pvd = data + kISODescriptor;
            // A 2048-byte ISO block gives 4, which turns the volume's block count into sectors.
            const UInt32 factor = ReadBE16(pvd + 130) / kSector;
            const UInt32 volumeBlocks = ReadBE32(pvd + 84);
            // The entry begins right behind the map, but no later than sector 64; its block count
            // is reduced by the same amount, while the data count keeps the whole volume.
            const UInt32 start = std::min<UInt32>(ReadBE32(first + kPMStart) + ReadBE32(first + kPMBlockCount), 64);
            WriteBE16(iso, 'PM');
            WriteBE32(iso + kPMStart, start);
            WriteBE32(iso + kPMBlockCount, volumeBlocks * factor - start);
            SetField(iso + kPMName, pvd + 40, 32);
            SetField(iso + kPMType, "Apple_ISO");
            WriteBE32(iso + kPMDataCount, volumeBlocks * factor);
            WriteBE32(iso + kPMStatus, 0x601013);
            WriteBE16(iso + kPMSourceMarker, 0xFFFF);
            WriteBE16(iso + kPMSourceIndex, 0xFFFF);
            // The search for further map entries continues from here, which keeps the list in
            // order of start.
            after = start;
            WriteBE16(Bytes(list) + kListHeader + 6, UInt16(++made));
        }
    }
    // Block 0 and every entry need a table; there are 64 slots.
    if (made + 1 > kMaxPartitionTables) LException::Throw(paramErr);
    SetHandleSize(list, kListEntries + kEntrySize * (maximum + 1));
}

long CCompressedFile::GetMaxRequestInPartition(UInt64 sector, UInt64& count) {
    if (!HasDriverMap(fPartitionList)) return 0;
    // Block 0 belongs to no map entry and is stored as a chunk of one sector in slot 0.
    if (sector == 0) {
        count = 1;
        return 0;
    }
    const long entries = EntryCount(fPartitionList);
    const SInt64 s = SInt64(sector), n = SInt64(count);
    for (long i = 0; i < entries; ++i) {
        const UInt8* e = Entry(fPartitionList, i);
        SInt64 start = SInt32(ReadBE32(e + kPMStart));
        SInt64 end = start + SInt32(ReadBE32(e + kPMBlockCount));
        // The last partition takes everything after it, as the final size of the image is unknown
        // while writing.
        if (i == entries - 1) end = std::max(end, s + n);
        if (start <= s && s < end) {
            // For a partition ending at sector 200, a request for 512 sectors from 190 is cut to
            // 10.
            count = UInt64(std::min(end, s + n) - s);
            return i + 1;
        }
    }
    // A sector outside all partitions goes to the last entry's slot with its count unchanged.
    return entries;
}

// ---- finishing ----

long CCompressedFile::TableCount() const {
    // Counts up to the first empty slot, so the tables must fill the slots without gaps.
    long count = 0;
    while (count < kMaxPartitionTables && fPartitionTables[count]) ++count;
    return count;
}

OSErr CCompressedFile::Flush() {
    try {
        FlushX();
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return OSErr(kNilObjectErr);
    }
}

void CCompressedFile::FlushX() {
    // The image is padded with zeros to a multiple of 2048 bytes: 5000 bytes leave a tail of 904,
    // so 1144 zeros bring it to 6144.
    const long tail = long((End() % Int64(2048)).Value());
    if (tail) {
        std::memset(fUncompressed + fFill, 0, size_t(2048 - tail));
        fFill += 2048 - tail;
    }
    // One call may take only part of the buffer, so this repeats until it is empty.
    while (fFill >= kSector) {
        if (OSErr err = EmptyBuffer()) LException::Throw(err);
    }
    UHDIChecksum::Finalize(fDataChecksum);

    const UInt32 sectors = UInt32(((fLogicalLength + Int64(kSector - 1)) / Int64(kSector)).Value());
    if (fPartitionList) {
        UInt8* list = Bytes(fPartitionList);
        WriteBE32(list + 4, sectors);
        if (UInt16 entries = EntryCount(fPartitionList)) {
            UInt8* last = Entry(fPartitionList, entries - 1);
            // Only now is the size known, so the last partition is given everything from its start
            // to the end of the image.
            WriteBE32(last + kPMBlockCount, sectors - ReadBE32(last + kPMStart));
            if (ReadBE16(list) == 0) WriteBE32(last + kPMDataCount, sectors - ReadBE32(last + kPMStart));
        }
    }

    UHDIChecksum::Init(fMasterChecksum, fChecksumType);
    for (long i = 0; i < TableCount(); ++i) {
        Handle table = fPartitionTables[i];
        if (OSErr err = TerminateRun(table)) LException::Throw(err);
        // The markers only guided the cutting of chunks and are cleared before the table is
        // stored.
        for (int m = 0; m < 6; ++m)
            SetBlkxMarker(table, m, 0);
        UHDIChecksum::Finalize(fTableChecksums[i]);
        WriteHDIChecksum(Bytes(table) + kChecksum, fTableChecksums[i]);
        // The master checksum is taken over the finished table checksums in slot order, so each
        // must be finalized first. bitCount / 8 is the value's length in bytes: 4 for CRC-32, 16
        // for MD5.
        UHDIChecksum::Update(fMasterChecksum, fTableChecksums[i].data, fTableChecksums[i].bitCount / 8);
    }
    UHDIChecksum::Finalize(fMasterChecksum);

    char* resources = nullptr;
    long resourceLength = 0;
    if (OSErr err = MakeUDIFResourceData(&resources, &resourceLength)) LException::Throw(err);
    char* xml = nullptr;
    long xmlLength = 0;
    OSErr xmlErr = noErr;
    try {
        CMemResource fork(resources, resourceLength, resourceLength);
        xmlErr = fork.GetForkAsXML(&xml, &xmlLength);
        const Int64 xmlOffset = fDataForkOffset + fDataForkLength;
        // If the XML cannot be made, the resource data and the trailer are still written, with XML
        // offset and length 0, and the error is thrown at the end.
        if (xmlErr) xmlLength = 0;
        else WriteBase(xml, xmlLength, xmlOffset);
        const Int64 resourceOffset = xmlOffset + Int64(xmlLength);
        WriteBase(resources, resourceLength, resourceOffset);
        WriteTrailer(xmlErr ? Int64(0) : xmlOffset, Int64(xmlLength), resourceOffset, Int64(resourceLength));
    } catch (...) {
        if (xml) DisposePtr(xml);
        DisposePtr(resources);
        throw;
    }
    if (xml) DisposePtr(xml);
    DisposePtr(resources);
    if (xmlErr) LException::Throw(xmlErr);
}

OSErr CCompressedFile::MakeUDIFResourceData(char** bytes, long* length) {
    if (!bytes || !length) return paramErr;
    try {
        // An estimate: each table gets 512 bytes extra for its name and its entry in the resource
        // map.
        long capacity = 1024;
        if (fPartitionList) capacity += long(GetHandleSize(fPartitionList));
        for (long i = 0; i < TableCount(); ++i)
            capacity += long(GetHandleSize(fPartitionTables[i])) + 512;
        // On success the block passes to the caller, who frees it with DisposePtr; on failure it
        // is freed here.
        Ptr block = NewPtrClear(capacity);
        if (!block) LException::Throw(kNilObjectErr);
        try {
            CMemResource fork(block, capacity);
            const unsigned char noName[1] = {0};
            if (fPartitionList) {
                if (OSErr err = fork.AddResource(fPartitionList, 'plst', 0, noName, kResourceAttributes))
                    LException::Throw(err);
            }
            for (long i = 0; i < TableCount(); ++i) {
                Handle table = fPartitionTables[i];
                const SInt32 identifier = SInt32(ReadBE32(Bytes(table) + kIdentifier));
                unsigned char name[256];
                GetBlkxName(identifier, fPartitionList, name);
                if (OSErr err = fork.AddResource(table, 'blkx', short(identifier), name, kResourceAttributes))
                    LException::Throw(err);
            }
            // Asks for the length actually used, which replaces the estimated capacity when the
            // fork is written.
            fork.GetForkData(nullptr, length, nullptr);
        } catch (...) {
            DisposePtr(block);
            throw;
        }
        *bytes = block;
        return noErr;
    } catch (const LException& e) {
        return CodeOf(e);
    }
}

void CCompressedFile::WriteTrailer(Int64 xmlOffset, Int64 xmlLength, Int64 resourceOffset, Int64 resourceLength) {
    UInt8 t[kTrailerSize] = {};
    WriteBE32(t + UDIFTrailer::kSignature, 'koly');
    WriteBE32(t + UDIFTrailer::kVersion, 4);
    WriteBE32(t + UDIFTrailer::kHeaderSize, kTrailerSize);
    WriteBE32(t + UDIFTrailer::kFlags, 1);
    WriteBE64(t + UDIFTrailer::kRunningDataForkOffset, 0);
    // These lengths and checksums have to be final, so the trailer is built after the last chunk
    // is stored.
    WriteBE64(t + UDIFTrailer::kDataForkOffset, UInt64(fDataForkOffset.Value()));
    WriteBE64(t + UDIFTrailer::kDataForkLength, UInt64(fDataForkLength.Value()));
    WriteBE64(t + UDIFTrailer::kResourceForkOffset, UInt64(resourceOffset.Value()));
    WriteBE64(t + UDIFTrailer::kResourceForkLength, UInt64(resourceLength.Value()));
    WriteBE32(t + UDIFTrailer::kSegmentNumber, 1);
    WriteBE32(t + UDIFTrailer::kSegmentCount, 1);
    SmartCreateGuid(t + UDIFTrailer::kSegmentID);
    WriteHDIChecksum(t + UDIFTrailer::kDataChecksum, fDataChecksum);
    WriteBE64(t + UDIFTrailer::kXMLOffset, UInt64(xmlOffset.Value()));
    WriteBE64(t + UDIFTrailer::kXMLLength, UInt64(xmlLength.Value()));
    WriteHDIChecksum(t + UDIFTrailer::kMasterChecksum, fMasterChecksum);
    WriteBE32(t + UDIFTrailer::kImageVariant, HasDriverMap(fPartitionList) ? 1 : 2);
    WriteBE64(t + UDIFTrailer::kSectorCount, UInt64((fLogicalLength / Int64(kSector)).Value()));
    // The trailer goes directly behind the resource data, as the last bytes of the image.
    WriteBase(t, kTrailerSize, resourceOffset + resourceLength);
}
