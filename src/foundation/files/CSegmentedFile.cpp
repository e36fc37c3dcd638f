/*
 * Presents a row of files named with .001, .002 and so on as one long file. The chunks found on
 * disk are collected at construction, each as a CBigFile owned by fChunks; opening them records
 * their lengths, which FindChunk uses to turn an offset in the whole into a chunk and an offset
 * within it. Transfer splits a request at those borders. SetLength changes the last chunk and adds
 * or drops chunks at the end, so only the end of the row ever moves.
 */
#include "src/foundation/files/CSegmentedFile.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/core/StDeleter.h"
#include "src/foundation/files/UFSSpec.h"

#include <cstdio>
#include <cstring>

CSegmentedFile::CSegmentedFile(const TFSSpec& spec) : CBigFile(spec, true) {
    CollectChunks();
}

CSegmentedFile::~CSegmentedFile() {
    // Close may throw, and the chunk objects must still be freed below.
    try {
        CSegmentedFile::Close();
    } catch (...) {
    }
    for (tChunk& chunk : fChunks)
        delete chunk.file;
}

bool CSegmentedFile::IsSegmentedFileName(const TCFString& name) {
    // At least one character must precede the suffix, so a file named just ".001" is not taken for
    // a chunk.
    return name.Length() >= 5 && name.HasSuffix(TCFString(".001"));
}

TCFString CSegmentedFile::BaseName() {
    TCFString name = fFile.GetName();
    // Drops the four characters of ".001": "clip.001" gives "clip", while "clip" stays as it is.
    return IsSegmentedFileName(name) ? name.Substring(0, name.Length() - 4) : name;
}

TCFString CSegmentedFile::ChunkName(long i) {
    if (i < 0 || i >= kMaxChunks) LException::Throw(paramErr);
    char number[8];
    // Indexes start at 0 and names at 1, so chunk 0 is ".001" and chunk 11 is ".012".
    std::snprintf(number, sizeof number, ".%03ld", i + 1);
    return BaseName() + TCFString(number);
}

TFSSpec CSegmentedFile::ChunkSpec(long i) {
    TFSSpec spec = fFile;
    spec.SetName(ChunkName(i));
    return spec;
}

void CSegmentedFile::CollectChunks() {
    if (!fChunks.empty()) return;
    TFSSpec first = ChunkSpec(0);
    if (first.Exists()) {
        unsigned long creator = 0, type = 0;
        // Remembered so that chunks added later get the same creator and type as the first.
        UFSSpec::GetCreatorAndType(first, creator, type);
        fCreator = OSType(creator);
        fType = OSType(type);
    }
    for (long i = 0; i < kMaxChunks; ++i) {
        StDeleter<CBigFile> segment(new CBigFile(ChunkSpec(i), true));
        // The row ends at the first gap: with .001, .002 and .004 on disk, only two chunks are
        // taken.
        if (!segment->ExistsOnDisk()) break;
        // Release passes ownership to fChunks; until then the holder deletes the object, as it
        // does for the one that ends the loop.
        fChunks.push_back(tChunk{segment.Release(), 0});
    }
}

void CSegmentedFile::CreateNew(unsigned long creator, unsigned long type) {
    if (!fChunks.empty()) LException::Throw(paramErr);
    fCreator = OSType(creator);
    fType = OSType(type);
    CreateNewChunk();
}

void CSegmentedFile::CreateNewChunk() {
    long i = CountChunks();
    StDeleter<CBigFile> segment(new CBigFile(ChunkSpec(i), true));
    // A leftover file of that name is not part of this row and is deleted, so the new chunk starts
    // empty.
    if (segment->ExistsOnDisk()) segment->ThrowOut();
    segment->CreateNew(fCreator, fType);
    fChunks.push_back(tChunk{segment.Release(), 0});
    // A chunk added to an open file must be open too. For the very first chunk IsOpen looks at the
    // new, closed object and answers false.
    if (IsOpen()) OpenChunk(i);
}

void CSegmentedFile::DeleteLastChunk() {
    if (fChunks.empty()) return;
    // Frees the object only; the file on disk stays. DropLastChunk removes both.
    delete fChunks.back().file;
    fChunks.pop_back();
}

void CSegmentedFile::DropLastChunk() {
    CBigFile* last = fChunks.back().file;
    last->Close();
    last->ThrowOut();
    DeleteLastChunk();
}

void CSegmentedFile::OpenChunk(long i) {
    tChunk& chunk = fChunks.at(size_t(i));
    chunk.file->Open(fPermission);
    // FindChunk relies on this stored length; before opening it is 0.
    chunk.length = chunk.file->GetLength();
}

void CSegmentedFile::SetChunkLength(long i, Int64 length) {
    tChunk& chunk = fChunks.at(size_t(i));
    chunk.file->SetLength(length);
    // Read back rather than assumed, so the stored length is what the platform reports.
    chunk.length = chunk.file->GetLength();
}

void CSegmentedFile::Open(signed char permission) {
    if (IsOpen()) Close();
    fMark = 0;
    fDirty = false;
    fPermission = permission;
    for (long i = 0; i < CountChunks(); ++i)
        OpenChunk(i);
}

void CSegmentedFile::Close() {
    bool failed = false;
    LException failure(noErr);
    for (tChunk& chunk : fChunks) {
        try {
            chunk.file->Close();
        } catch (const LException& e) {
            // Every chunk gets its close attempt, and the first failure is the one thrown
            // afterwards.
            if (!failed) failure = e;
            failed = true;
        }
    }
    if (failed) throw failure;
}

bool CSegmentedFile::IsOpen() {
    // The first chunk stands for all, since they are opened and closed together.
    return !fChunks.empty() && fChunks.front().file->IsOpen();
}

bool CSegmentedFile::ExistsOnDisk() {
    return ChunkSpec(0).Exists();
}

Int64 CSegmentedFile::ReportedLength(long i) {
    CBigFile* file = fChunks[size_t(i)].file;
    // Asks the fork or the disk instead of the stored length, so it also works while the file is
    // closed.
    return file->IsOpen() ? file->GetLength() : UFSSpec::GetLength(file->GetFSSpec(), false);
}

Int64 CSegmentedFile::GetLength() {
    Int64 total = 0;
    for (long i = 0; i < CountChunks(); ++i)
        total += ReportedLength(i);
    return total;
}

void CSegmentedFile::SetLength(Int64 target) {
    if (fChunks.empty()) LException::Throw(paramErr);
    Int64 total = GetLength();
    while (total < target) {
        // With a limit of 100, growing chunks of 100 and 30 to 250 first fills the second to 100.
        // The next pass adds an empty third chunk, and the one after sets it to 50.
        Int64 step = target - total < fChunkLimit ? target - total : fChunkLimit;
        long last = CountChunks() - 1;
        Int64 length = ReportedLength(last);
        if (length < fChunkLimit)
            SetChunkLength(last, length + step < fChunkLimit ? length + step : fChunkLimit);
        else
            CreateNewChunk();
        total = GetLength();
    }
    while (total > target) {
        long last = CountChunks() - 1;
        Int64 others = total - ReportedLength(last);
        // With chunks of 100, 100 and 50 cut to 150, the others hold 200, so the third is dropped;
        // then the others hold 100 and the second is set to 50. Chunk 0 is never dropped, so a
        // target of 0 leaves one empty file.
        if (others < target || last == 0)
            SetChunkLength(last, target - others);
        else
            DropLastChunk();
        total = GetLength();
    }
}

void CSegmentedFile::Allocate(Int64 length) {
    SetLength(length);
}

long CSegmentedFile::FindChunk(Int64& offset, long& count) {
    Int64 start = 0;
    for (long i = 0; i < CountChunks(); ++i) {
        Int64 end = start + fChunks[size_t(i)].length;
        if (end > offset) {
            // Cuts the request at the chunk's end. As end is past offset, at least one byte
            // remains, which keeps the loop in Transfer moving.
            if (Int64(count) > end - offset) count = long((end - offset).Value());
            offset -= start;
            return i;
        }
        // The start of the last chunk is kept, so an offset past the end is counted from there:
        // with lengths 100, 100 and 50, offset 260 becomes 60 in the third chunk.
        if (i < CountChunks() - 1) start = end;
    }
    offset -= start;
    return CountChunks() - 1;
}

void CSegmentedFile::Transfer(void* buffer, long count, Int64 offset, bool write) {
    if (count < 0 || fChunks.empty()) LException::Throw(paramErr);
    auto* bytes = static_cast<char*>(buffer);
    Int64 position = offset;
    long remaining = count;
    while (remaining > 0) {
        // FindChunk changes both arguments, so it gets copies. For 30 bytes at offset 90 with
        // chunks of 100, the first pass moves 10 bytes at 90 of chunk 0 and the second 20 bytes at
        // 0 of chunk 1.
        Int64 relative = position;
        long part = remaining;
        CBigFile* segment = fChunks[size_t(FindChunk(relative, part))].file;
        write ? segment->Write(bytes, part, relative) : segment->Read(bytes, part, relative);
        bytes += part;
        position += Int64(part);
        remaining -= part;
    }
    // Set once all parts have succeeded. If a later part throws, earlier parts have already been
    // transferred but the mark has not moved.
    fMark = offset + Int64(count);
    if (write) fDirty = true;
}

void CSegmentedFile::Read(void* buffer, long count, Int64 offset) {
    Transfer(buffer, count, offset, false);
}

void CSegmentedFile::Write(void* buffer, long count, Int64 offset) {
    Transfer(buffer, count, offset, true);
}

void CSegmentedFile::ThrowOut() {
    // The forks are closed before their files are deleted.
    Close();
    for (tChunk& chunk : fChunks)
        chunk.file->ThrowOut();
    // Objects are freed only after all the files are gone, so a deletion that throws leaves
    // fChunks with valid pointers for the destructor.
    for (tChunk& chunk : fChunks)
        delete chunk.file;
    fChunks.clear();
}

void CSegmentedFile::ChangeName(const TCFString& name) {
    // Must come first, because ChunkName builds on the name in fFile. Renaming to "tape" gives
    // "tape.001", "tape.002" and so on.
    fFile.SetName(name);
    for (long i = 0; i < CountChunks(); ++i)
        fChunks[size_t(i)].file->ChangeName(ChunkName(i));
}

OSErr CSegmentedFile::ReserveBandwidth(unsigned long, unsigned char) {
    // Answers success without asking the chunks for a reservation.
    return noErr;
}

OSErr CSegmentedFile::ClearBandwidthReservation() {
    return noErr;
}
