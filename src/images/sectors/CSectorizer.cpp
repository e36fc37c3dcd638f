/*
 * Gathers copied bytes as packed 2048-byte blocks in the caller's buffer, widens them in place to
 * the sector size, scrambles them if asked and hands them to OutputSectors. Forks, files, virtual
 * contents, memory and zeros go through CopyItem, which pads each item to the input block size;
 * real-time copies go through CopyWholeSectors, which takes 2352-byte sectors as they come. The
 * paths share fBuffer and fFillPosition, the count of gathered bytes not yet output. Records and
 * small input blocks may stay gathered after a call returns, so a run of them has to end with
 * FlushSector or FlushBuffer.
 */
#include "src/images/sectors/CSectorizer.h"
#include "src/images/sectors/UChangedFiles.h"

#include "base/Endian.h"
#include "carbon/processes/Sound.h"
#include "files/Files.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/contents/ScrambleBlock.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/images/sectors/CForkReadAhead.h"
#include "src/images/sectors/CReadAheadFork.h"
#include "src/images/sectors/StForkReader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

constexpr short kCopyMessages = 236;
constexpr short kDataForkUnreadable = 2;
constexpr short kResourceForkUnreadable = 3;
constexpr long kRaw = USector::kRawSize;
constexpr long kSubheaderPairSize = 8;

// Compared in 64 bits, so a is narrowed only when it is already below b.
long Min(Int64 a, long b) {
    return a < Int64(b) ? long(a.Value()) : b;
}

} // namespace

CSectorizer::CSectorizer(char* buffer, long capacity, short sectorSize)
    : fBuffer(buffer), fCapacity(capacity), fSectorSize(sectorSize) {}

void CSectorizer::SetProgressIndicator(CProgressIndicator* indicator) {
    fProgress = indicator;
}

void CSectorizer::SetSubheader(long sub, long lastSub) {
    if (sub == 0) {
        sub = kDefaultSubheader;
        lastSub = kDefaultLastSubheader;
    }
    fSubheader = sub;
    fLastSubheader = lastSub;
}

long CSectorizer::GetCurrentSector() {
    return fCurrentSector;
}
long CSectorizer::GetByteCount() {
    return fRunByteCount;
}
// Counts user data only, whatever the sector size: sector 3 with 100 bytes gathered gives 3 × 2048
// + 100 = 6244.
Int64 CSectorizer::GetBytePos() {
    return Int64(fCurrentSector) * Int64(kUserDataSize) + Int64(fFillPosition);
}

// FlushSector answers the run's count and clears it, so the answer is stored back to keep the run
// going. With 2000 bytes gathered, a 100-byte record adds 48 bytes of padding, the count becomes
// 2048, and the record brings it to 2148. A record must not be longer than 2048 bytes.
void CSectorizer::CopyTo(const char* data, long len) {
    if (fFillPosition + len > kUserDataSize) fRunByteCount = FlushSector(0);
    std::memcpy(fBuffer + fFillPosition, data, size_t(len));
    fFillPosition += len;
    fRunByteCount += len;
}

void CSectorizer::CopyToFillSector(const char* data, long len) {
    long first = std::min(len, kUserDataSize - fFillPosition);
    std::memcpy(fBuffer + fFillPosition, data, size_t(first));
    fFillPosition += first;
    fRunByteCount += first;
    // A record that ends exactly at the sector's end leaves the full sector gathered; the next
    // record or a flush outputs it.
    if (first == len) return;
    fRunByteCount = FlushSector(0);
    // The rest goes in as one piece, so it must fit in the sector just started.
    std::memcpy(fBuffer, data + first, size_t(len - first));
    fFillPosition += len - first;
    fRunByteCount += len - first;
}

long CSectorizer::FlushSector(unsigned char last) {
    if (fFillPosition > 0) {
        // The outer remainder turns a pad of 2048 into 0, so a sector that is already full gets no
        // extra one after it.
        long pad = (kUserDataSize - fFillPosition % kUserDataSize) % kUserDataSize;
        std::memset(fBuffer + fFillPosition, 0, size_t(pad));
        fFillPosition += pad;
        fRunByteCount += pad;
        Output2KSectors(last);
    }
    // The count is answered and cleared even when nothing was gathered. It covers records and
    // their padding, not the bytes placed by CopyItem.
    long count = fRunByteCount;
    fRunByteCount = 0;
    return count;
}

void CSectorizer::Rewind() {
    fCurrentSector = 0;
}

void CSectorizer::WriteNullBlock(long unused) {
    WriteNullBlocks(1, unused);
}

void CSectorizer::WriteNullBlocks(long count, long) {
    // The count is in input blocks, not sectors: three blocks of 512 bytes make 1536 zeros, which
    // may stay gathered.
    Int64 total = Int64(count) * Int64(fInputBlockSize);
    CopyItem(total, [](char* to, long n) { std::memset(to, 0, size_t(n)); });
}

void CSectorizer::FlushBuffer() {
    long pad = (kUserDataSize - fFillPosition % kUserDataSize) % kUserDataSize;
    // A chunk sectorizer that has handed on its last chunk has no buffer left.
    if (pad > 0) std::memset(fBuffer + fFillPosition, 0, size_t(pad));
    // Unlike FlushSector, this leaves fRunByteCount as it was.
    fFillPosition += pad;
    Output2KSectors(1);
}

void CSectorizer::CopyFileHeader(const char* data, long len) {
    std::memcpy(fBuffer + fFillPosition, data, size_t(len));
    fFillPosition += len;
    // Nothing is output yet. The next CopyItem adds this length to its total: a 128-byte header
    // and 1000 bytes of data are padded as 1128 bytes, by 920 with 2048-byte blocks. The header
    // must fit in the room left in the buffer.
    fPendingHeaderLength = len;
}

void CSectorizer::CopyResFork(FSSpec* file, Int64 len) {
    CopyFork(file, len, true, false);
}

void CSectorizer::CopyDataFork(FSSpec* file, Int64 len, unsigned char realTime) {
    CopyFork(file, len, false, realTime != 0);
}

// A failure is told to the user once, naming the file, and then passed on.
void CSectorizer::CopyFork(FSSpec* spec, Int64 len, bool resourceFork, bool realTime) {
    UChangedFiles::ForkState before;
    try {
        // Take answers null when the fork was not made ready in time; the fork is then opened and
        // read here.
        if (std::unique_ptr<CReadAheadFork> ahead = fReadAhead ? fReadAhead->Take(*spec, resourceFork, len) : nullptr) {
            before = ahead->Before();
            CopyFork(*ahead, len, realTime);
        } else {
            // Taken before the fork is opened, so that a change during the copy shows when the
            // states are compared below.
            before = UChangedFiles::StateOf(*spec, resourceFork);
            FSRef ref;
            FailOSErr(FSpMakeFSRef(spec, &ref));
            StForkReader file(ref, resourceFork);
            CopyFork(file, len, realTime);
        }
    } catch (const LException& e) {
        ReportCopyFailure(TFSSpec(*spec).GetName(), e.GetErrorCode(), resourceFork);
        throw;
    }
    // Reached only after a copy that did not throw. With a read-ahead the second look at the file
    // is handed over to it; otherwise it is made here, before the next copy.
    if (fReadAhead)
        fReadAhead->CheckAfterCopy(*spec, resourceFork, before, len);
    else
        UChangedFiles::Check(*spec, before, UChangedFiles::StateOf(*spec, resourceFork), len);
}

template <typename Fork> void CSectorizer::CopyFork(Fork& file, Int64 len, bool realTime) {
    // An empty fork still has length 0 after this, and CopyItem's single pass then pads a header
    // that is waiting for it.
    if (len == Int64(0)) len = file.GetLength();
    auto read = [&file](char* to, long n) { file.ReadSome(to, n); };
    if (realTime)
        CopyWholeSectors(len, read);
    else
        CopyItem(len, read);
}

void CSectorizer::ReportCopyFailure(const TCFString& name, SInt32 code, bool resourceFork) {
    // Only the message is left out; the callers still throw the error on.
    if (code == kSilentErr) return;
    SysBeep(1);
    UMessenger::ParamText(TCFString(), name, TCFString::Int(long(code)), TCFString());
    UMessenger::PostMessage(kCopyMessages, resourceFork ? kResourceForkUnreadable : kDataForkUnreadable);
}

void CSectorizer::CopyVirtualFile(VirtualFileContents* contents, const TCFString& name, Int64 len,
                                  unsigned char realTime) {
    try {
        contents->Open();
        // The inner block begins after Open, so contents that failed to open are not closed. It
        // catches every exception in order to close, while the outer one reports only an
        // LException.
        try {
            if (realTime)
                CopyVirtualRTFFile(contents, len);
            else
                CopyVirtualFile(contents, len);
        } catch (...) {
            contents->Close();
            throw;
        }
        contents->Close();
    } catch (const LException& e) {
        ReportCopyFailure(name, e.GetErrorCode(), false);
        throw;
    }
}

void CSectorizer::CopyVirtualFile(VirtualFileContents* contents, Int64 len) {
    CopyItem(len, [contents](char* to, long n) { contents->Read(to, n); });
}

void CSectorizer::CopyVirtualRTFFile(VirtualFileContents* contents, Int64 len) {
    CopyWholeSectors(len, [contents](char* to, long n) { contents->Read(to, n); });
}

void CSectorizer::CopyPtr(const char* data, long len, unsigned char realTime) {
    if (realTime) {
        CopyRTFPtr(data, len);
        return;
    }
    // data is captured by reference because an item may take several loads, each going on where
    // the previous one stopped.
    CopyItem(Int64(len), [&data](char* to, long n) {
        std::memcpy(to, data, size_t(n));
        data += n;
    });
}

void CSectorizer::SetScrambling(unsigned char scramble) {
    fScrambling = fSectorSize == kRaw && scramble;
}

void CSectorizer::SetHeaderTime(unsigned char minute, unsigned char second, unsigned char frame) {
    fHeader.minute = minute;
    fHeader.second = second;
    fHeader.frame = frame;
}

void CSectorizer::SetInputBlocksize(long size) {
    // Must not be zero, as item totals are divided by it. At 2048 each item ends its own sector;
    // at 512 several items can share one, and they stay gathered until the buffer fills or is
    // flushed.
    fInputBlockSize = size;
}

void CSectorizer::ResetMarkers() {
    std::fill(std::begin(fMarkers), std::end(fMarkers), 0);
}

void CSectorizer::SetMarker(long index, long value) {
    if (index < 0 || index >= kMarkerCount) Fail(paramErr);
    // Zero stands for unset. Setting the same value again is allowed, but a marker that is set
    // goes back to zero only through ResetMarkers.
    if (fMarkers[index] != 0 && fMarkers[index] != value) LException::Throw(paramErr);
    fMarkers[index] = value;
}

long CSectorizer::GetMarker(long index) {
    if (index < 0 || index >= kMarkerCount) Fail(paramErr);
    return fMarkers[index];
}

void CSectorizer::CopyFile(CBigFile& file, Int64 len) {
    CopyItem(len, [&file](char* to, long n) { file.ReadSome(to, n); });
}

void CSectorizer::CopyRTFFile(CBigFile& file, Int64 len) {
    CopyWholeSectors(len, [&file](char* to, long n) { file.ReadSome(to, n); });
}

void CSectorizer::CopyRTFPtr(const char* data, long len) {
    CopyWholeSectors(Int64(len), [&data](char* to, long n) {
        std::memcpy(to, data, size_t(n));
        data += n;
    });
}

long CSectorizer::Room() {
    // Measured in 2048-byte blocks, not in the buffer's real size: 16 sectors of 2352 bytes give
    // room for 32768 of the 37632 bytes. The difference is what the blocks grow into when they are
    // widened.
    long room = BufferBytes() - fFillPosition;
    if (room <= 0) Fail(paramErr);
    return room;
}

template <typename Reader> void CSectorizer::CopyItem(Int64 len, Reader read) {
    // The header's bytes are already in the buffer, so they count for the padding but not for what
    // remains to be read.
    Int64 total = len + Int64(fPendingHeaderLength);
    fPendingHeaderLength = 0;
    Int64 remaining = len;
    // Runs once even for a length of 0, so that a header alone is padded. Every load but the last
    // fills the buffer completely, and the place to read to is worked out anew each time because
    // OutputSectors may have changed fBuffer.
    do {
        long n = Min(remaining, Room());
        read(fBuffer + fFillPosition, n);
        fFillPosition += n;
        remaining -= Int64(n);
        OutputPadded2KSectors(total, remaining == Int64(0));
    } while (remaining > Int64(0));
}

template <typename Reader> void CSectorizer::CopyWholeSectors(Int64 len, Reader read) {
    Int64 remaining = len;
    // Reading starts at the front of the buffer, so anything gathered must have been output
    // before. Only whole sectors are taken: a length of 5000 gives two, 4704 bytes.
    while (remaining >= Int64(kRaw)) {
        long count = Min(remaining / Int64(kRaw), fCapacity);
        if (count <= 0) Fail(paramErr);
        read(fBuffer, count * kRaw);
        remaining -= Int64(count * kRaw);
        OutputRTFSectors(fBuffer, count);
    }
}

void CSectorizer::OutputPadded2KSectors(Int64 total, unsigned char last) {
    if (!last) {
        Output2KSectors(0);
        return;
    }
    // A total of 5000 bytes in 2048-byte blocks leaves a rest of 904 and needs a pad of 1144.
    long rest = long((total % Int64(fInputBlockSize)).Value());
    long pad = rest ? fInputBlockSize - rest : 0;
    if (pad == 0) {
        // With other block sizes a buffer that is not full stays gathered, so the next item can
        // follow in the same sector.
        if (fFillPosition == BufferBytes() || (fFillPosition > 0 && fInputBlockSize == kUserDataSize))
            Output2KSectors(1);
        return;
    }
    while (pad > 0) {
        // Data that ended exactly at the buffer's end leaves no room to pad in.
        if (fFillPosition == BufferBytes()) Output2KSectors(0);
        long n = std::min(pad, Room());
        std::memset(fBuffer + fFillPosition, 0, size_t(n));
        fFillPosition += n;
        pad -= n;
        // The padding may itself cross the buffer's end; only the load that completes it is marked
        // as the item's last.
        if (fFillPosition == BufferBytes() || (pad == 0 && fInputBlockSize == kUserDataSize))
            Output2KSectors(pad == 0);
    }
}

void CSectorizer::Output2KSectors(unsigned char last) {
    // Only whole sectors are output and the fill position then returns to zero, so callers bring
    // the data to a sector boundary first. Less than one sector stays gathered.
    long n = fFillPosition / kUserDataSize;
    if (n < 1) return;
    PatchUp2KSectors(fBuffer, n, last);
    ScrambleIfSet(fBuffer, n);
    // The fill position goes back first: a chunk sectorizer moves the buffer.
    fFillPosition = 0;
    // fCurrentSector is still the number of the batch's first sector while OutputSectors runs, and
    // it does not move if that throws.
    OutputSectors(fBuffer, n);
    UpdateProgress(n);
    fCurrentSector += n;
}

void CSectorizer::Output2056Sectors() {
    // Here each gathered unit is 2056 bytes, the subheader pair already in front of its data.
    long n = fFillPosition / (kUserDataSize + kSubheaderPairSize);
    PatchUp2056Sectors(fBuffer, n);
    ScrambleIfSet(fBuffer, n);
    fFillPosition = 0;
    OutputSectors(fBuffer, n);
    UpdateProgress(n);
    fCurrentSector += n;
}

void CSectorizer::OutputRTFSectors(char* data, long count) {
    if (count <= 0) return;
    USector::PatchHeader(data, count, fHeader);
    ScrambleIfSet(data, count);
    OutputSectors(data, count);
    UpdateProgress(count);
    fCurrentSector += count;
}

void CSectorizer::UpdateProgress(long n) {
    if (fProgress) fProgress->UpdateProgress(n);
}

void CSectorizer::ScrambleIfSet(char* buffer, long n) {
    if (fScrambling) ScrambleBlocks(buffer, n);
}

// From the last block backwards, so no block is overwritten before it moved.
void CSectorizer::PatchUp2KSectors(char* buffer, long n, unsigned char last) {
    if (fSectorSize == kUserDataSize) return;
    // With 2056-byte sectors, block 2 moves from 4096 to 4120. Going forwards, block 0 would end
    // at 2056 and destroy the first 8 bytes of block 1.
    for (long i = n - 1; i >= 0; --i) {
        long subheader = (last && i == n - 1) ? fLastSubheader : fSubheader;
        if (fSectorSize == kRaw) {
            char* sector = buffer + i * kRaw;
            std::memmove(sector + USector::kForm1DataOffset, buffer + i * kUserDataSize,
                         size_t(kUserDataSize));
            std::memset(sector + USector::kForm1EDCOffset, 0, size_t(USector::kErrorAreaSize));
            // Must follow the move: in sector 0 these bytes held the start of the data until then.
            std::memset(sector, 0, size_t(USector::kForm1DataOffset));
            USector::WriteSync(sector);
            USector::WriteSubheader(sector, subheader);
        } else {
            char* sector = buffer + i * (kUserDataSize + kSubheaderPairSize);
            std::memmove(sector + kSubheaderPairSize, buffer + i * kUserDataSize, size_t(kUserDataSize));
            WriteBE32(sector, UInt32(subheader));
            WriteBE32(sector + 4, UInt32(subheader));
        }
    }
    if (fSectorSize != kRaw) return;
    // Headers and error codes are written once all sectors are in place, and before the caller
    // scrambles them.
    USector::PatchHeader(buffer, n, fHeader);
    for (long i = 0; i < n; ++i)
        USector::WriteErrorCodes(buffer + i * kRaw);
}

void CSectorizer::PatchUp2056Sectors(char* buffer, long n) {
    if (fSectorSize != kRaw) return;
    const long unit = kUserDataSize + kSubheaderPairSize;
    for (long i = n - 1; i >= 0; --i) {
        char* sector = buffer + i * kRaw;
        // The unit brings its own subheader pair, so it lands at the subheader's offset and none
        // is written here.
        std::memmove(sector + USector::kSubheaderOffset, buffer + i * unit, size_t(unit));
        std::memset(sector + USector::kForm1EDCOffset, 0, size_t(USector::kErrorAreaSize));
        std::memset(sector, 0, size_t(USector::kSubheaderOffset));
        USector::WriteSync(sector);
    }
    USector::PatchHeader(buffer, n, fHeader);
    for (long i = 0; i < n; ++i)
        USector::WriteErrorCodes(buffer + i * kRaw);
}
