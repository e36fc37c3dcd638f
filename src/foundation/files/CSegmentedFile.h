// One long file kept as numbered segment files of at most 1 GiB in one
// folder: "Image.001", "Image.002", ... up to ".999". To its users it is a
// CBigFile. The series' own reference names the folder and the base name (or
// the first segment's name); the fork of the CBigFile part is never opened,
// only its mark is used.
//
// The layout is decided by SetLength (or Allocate): full segments and one
// partial last segment. A series that shrinks deletes the segment files it
// no longer uses, so a series collected again is the same series; the first
// segment always stays.
#pragma once

#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/tChunk.h"

#include <vector>

class CSegmentedFile : public CBigFile {
public:
    explicit CSegmentedFile(const TFSSpec& spec);
    ~CSegmentedFile() override;

    void Open(signed char permission) override;
    void Close() override;
    bool IsOpen() override;
    bool ExistsOnDisk() override;
    // -50 when the series has segments already.
    void CreateNew(unsigned long creator, unsigned long type) override;
    void ThrowOut() override;
    void ChangeName(const TCFString& name) override;
    void SetLength(Int64 length) override;
    Int64 GetLength() override;
    void Allocate(Int64 length) override;
    void Read(void* buffer, long count, Int64 offset) override;
    void Write(void* buffer, long count, Int64 offset) override;
    OSErr ReserveBandwidth(unsigned long bytesPerSecond, unsigned char exclusive) override;
    OSErr ClearBandwidthReservation() override;

    // Finds the segments on disk, from ".001" up to the first number missing.
    virtual void CollectChunks();

    // The name of segment i (from 0): base ".001" to ".999"; -50 past that.
    TCFString ChunkName(long i);
    static bool IsSegmentedFileName(const TCFString& name);

    void CreateNewChunk();
    // Forgets the last segment; its file stays on disk.
    void DeleteLastChunk();
    void OpenChunk(long i);
    void SetChunkLength(long i, Int64 length);
    long CountChunks() const { return long(fChunks.size()); }

    // Puts this series, closed and complete, in the place of the series that
    // target names, all its segments or none: the old segments go only once
    // every new one has its name, with the old segments past the new count.
    // When one segment cannot take its place, those already moved go back,
    // the new series is deleted, and the failure is thrown.
    void ReplaceSeries(const TFSSpec& target);

    static constexpr long kMaxChunks = 999;
    // The creator and type of new segments until the series is given its own.
    static constexpr OSType kUnknownCode = MakeFourCharCode("????");

private:
    TFSSpec ChunkSpec(long i);
    TCFString BaseName();
    Int64 ReportedLength(long i);
    // The segment that holds offset; offset becomes relative to it and count
    // is cut at its end.
    long FindChunk(Int64& offset, long& count);
    void Transfer(void* buffer, long count, Int64 offset, bool write);
    // Drops the last segment and deletes its file.
    void DropLastChunk();
    // Undoes the first moved.size() steps of ReplaceSeries (true where a
    // segment was exchanged with an old one, false where it was renamed) and
    // deletes the new series; a segment that cannot go back is kept.
    void RestoreSeries(CSegmentedFile& old, const std::vector<bool>& moved);

    std::vector<tChunk> fChunks;
    Int64 fChunkLimit = 0x40000000;
    signed char fPermission = fsRdPerm;
    OSType fCreator = kUnknownCode;
    OSType fType = kUnknownCode;
};
