#include "src/images/CDiskCache.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "files/folders/FSTemporaryFiles.h"
#include "src/builders/CBBArray.h"
#include "src/builders/hfs/UHFS.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/images/sectors/CForkReadAhead.h"
#include "src/images/sectors/CReadAheadFork.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {
constexpr short kCacheMessages = 236;
constexpr short kNoRoomItem = 1;
constexpr short kDataForkUnreadable = 2;
constexpr short kResourceForkUnreadable = 3;
constexpr short kEntriesPerBlock = 512;

std::unique_ptr<char[]> NewBuffer(long size) {
    if (size <= 0) Fail(paramErr);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size_t(size)]());
    if (!buffer) LException::Throw(kNilObjectErr);
    return buffer;
}
} // namespace

CDiskCache* CDiskCache::cDiskCache = nullptr;

CDiskCache::CDiskCache(short volume, long segmentSize, long maxItemSize)
    : fVolume(volume), fSegmentSize(segmentSize), fMaxItemSize(maxItemSize) {
    fSegment = NewBuffer(segmentSize);
    fItem = NewBuffer(maxItemSize);
    fItems = std::make_unique<CBBArray>(long(sizeof(tCacheEntry)), kEntriesPerBlock);
    CreateCacheFile();
    cDiskCache = this;
}

CDiskCache::~CDiskCache() {
    DeleteCacheFile();
    if (cDiskCache == this) cDiskCache = nullptr;
}

long CDiskCache::RemoveStaleCacheFiles(short volume) {
    return FSRemoveStaleTemporaryFiles(volume, kFilePrefix);
}

// The file stays locked from its making until it is deleted, so that no
// other copy takes it for a leftover.
void CDiskCache::CreateCacheFile() {
    RemoveStaleCacheFiles(fVolume);
    FSRef folder;
    HFSUniStr255 name;
    FailOSErr(FSMakeTemporaryFile(fVolume, kFilePrefix, &folder, &name, &fHold));
    fFile = std::make_unique<CBigFile>(true, true);
    try {
        fFile->Specify(TFSSpec(folder, TCFString(name.length, name.unicode)));
        fFile->Open(fsRdWrPerm);
    } catch (...) {
        DeleteCacheFile();
        throw;
    }
}

// Errors are of no use to anyone here: the file is scratch.
void CDiskCache::DeleteCacheFile() {
    if (fFile) {
        try {
            if (fFile->IsOpen()) fFile->Close();
        } catch (...) {
        }
        try {
            fFile->ThrowOut();
        } catch (...) {
        }
        fFile.reset();
    }
    FSReleaseTemporaryFile(fHold);
    fHold = -1;
}

long CDiskCache::GetNumItems() const { return fItems->GetNumItems(); }

void CDiskCache::Allocate(Int64 bytes, long items) {
    Int64 segment(fSegmentSize);
    Int64 rounded = (bytes + segment - Int64(1)) / segment * segment;
    try {
        fFile->Allocate(rounded);
    } catch (const LException& e) {
        if (e.GetErrorCode() != dskFulErr) throw;
        ReportNoRoom(rounded);
    }
    if (items > fItems->GetNumItems()) fItems->Resize(items);
}

void CDiskCache::ReportNoRoom(Int64 bytes) {
    UMessenger::ParamText(TCFString(), BytesToSmartMBString(bytes, true), UHFS::GetVolName(fVolume), TCFString());
    UMessenger::PostMessage(kCacheMessages, kNoRoomItem);
    LException::Throw(kSilentErr);
}

// Segments go out whole, so that every item's segment can be read back
// whole; the unused tail is zeroed rather than left with older bytes.
void CDiskCache::Flush() {
    if (fBytesInSegment == 0) return;
    std::memset(fSegment.get() + fBytesInSegment, 0, size_t(fSegmentSize - fBytesInSegment));
    fFile->Write(fSegment.get(), fSegmentSize, fAppended);
    fAppended += Int64(fSegmentSize);
    fBytesInSegment = 0;
}

long CDiskCache::CacheFork(FSSpec& file, long length, unsigned char resourceFork) {
    try {
        if (std::unique_ptr<CReadAheadFork> opened = OpenFork(file, resourceFork != 0, length))
            return CacheOpenFork(*opened, length);
        // A fork that could not be opened so is tried the long way, which
        // tells the failure that stands.
        CBigFile fork(TFSSpec(file), false);
        if (resourceFork)
            fork.OpenResFork(fsRdPerm);
        else
            fork.Open(fsRdPerm);
        // The item was measured when the disc was built: a fork that changed
        // since would shift everything after it on the disc.
        if (fork.GetLength() != Int64(length)) LException::Throw(ioErr);
        long index = CacheFile(fork, length);
        fork.Close();
        return index;
    } catch (const LException& e) {
        if (e.GetErrorCode() == kSilentErr) throw;
        SysBeep(1);
        UMessenger::ParamText(TCFString(), TFSSpec(file).GetName(), TCFString::Int(long(e.GetErrorCode())),
                              TCFString());
        UMessenger::PostMessage(kCacheMessages, resourceFork ? kResourceForkUnreadable : kDataForkUnreadable);
        LException::Throw(kSilentErr);
    }
}

// The fork as the read-ahead holds it, else opened here the same way: one
// look at the file serves its lookup and its open, and a small fork is read
// whole at once.
std::unique_ptr<CReadAheadFork> CDiskCache::OpenFork(const FSSpec& file, bool resourceFork, long length) {
    if (length < 0) return nullptr;
    if (fReadAhead) {
        if (std::unique_ptr<CReadAheadFork> ahead = fReadAhead->Take(file, resourceFork, Int64(length))) return ahead;
    }
    auto fork = std::make_unique<CReadAheadFork>();
    fork->Open(file, resourceFork, Int64(length), fMaxItemSize);
    if (!fork->Opened()) fork.reset();
    return fork;
}

// The fork's length is the one its open saw; bytes missing after that
// fail the read.
long CDiskCache::CacheOpenFork(CReadAheadFork& fork, long length) {
    const UChangedFiles::ForkState& opened = fork.Before();
    if (!opened.exists || opened.length != UInt64(length)) LException::Throw(ioErr);
    if (length < 0 || length > fMaxItemSize) Fail(paramErr);
    fork.ReadSome(fItem.get(), length);
    return AddItem(length, fItem.get());
}

long CDiskCache::CacheFile(CBigFile& file, long length) {
    if (length < 0 || length > fMaxItemSize) Fail(paramErr);
    file.Read(fItem.get(), length, Int64(0));
    return AddItem(length, fItem.get());
}

long CDiskCache::CacheItem(char* data, long length) {
    if (length < 0 || length > fMaxItemSize) Fail(paramErr);
    return AddItem(length, data);
}

long CDiskCache::AddItem(long length, const void* bytes) {
    Int64 offset = fAppended + Int64(fBytesInSegment);
    if (offset + Int64(length) > Int64(std::numeric_limits<UInt32>::max())) Fail(paramErr);
    Append(static_cast<const char*>(bytes), length);
    tCacheEntry entry{UInt32(offset.Value()), UInt32(length)};
    fItems->Add(&entry);
    return fItems->GetNumItems();
}

// The segment buffer now holds items on their way out, not a segment read
// back.
void CDiskCache::Append(const char* bytes, long length) {
    fLoadedSegment = -1;
    while (length > 0) {
        long part = std::min(length, fSegmentSize - fBytesInSegment);
        std::memcpy(fSegment.get() + fBytesInSegment, bytes, size_t(part));
        fBytesInSegment += part;
        bytes += part;
        length -= part;
        if (fBytesInSegment == fSegmentSize) Flush();
    }
}

char* CDiskCache::GetCachedItem(long index, long length) {
    if (index < 1 || index > fItems->GetNumItems()) LException::Throw(paramErr);
    tCacheEntry entry;
    fItems->GetArrayItem(&entry, index);
    if (long(entry.length) != length) LException::Throw(paramErr);
    // Items still in the buffer would be lost when a segment is read into it.
    Flush();
    Int64 position(entry.offset);
    long copied = 0;
    while (copied < length) {
        Int64 segment = position / Int64(fSegmentSize);
        long within = long((position - segment * Int64(fSegmentSize)).Value());
        LoadSegment(long(segment.Value()));
        long part = std::min(length - copied, fSegmentSize - within);
        std::memcpy(fItem.get() + copied, fSegment.get() + within, size_t(part));
        copied += part;
        position += Int64(part);
    }
    return fItem.get();
}

void CDiskCache::LoadSegment(long segment) {
    if (segment == fLoadedSegment) return;
    fLoadedSegment = -1;
    fFile->Read(fSegment.get(), fSegmentSize, Int64(segment) * Int64(fSegmentSize));
    fLoadedSegment = segment;
}
