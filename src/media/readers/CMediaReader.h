// One random-access byte view of a media source whatever its storage: a plain
// file or VOB set, a VOB followed through its navigation packs, a RIFF CDXA
// file of raw sectors. The factory picks the reader from the file itself.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

// What a movie asset offers a reader that follows a VOB: the scene index times
// at the start of each new cell.
class CMediaReaderSceneIndex {
public:
    virtual ~CMediaReaderSceneIndex() = default;
    virtual void DeleteAllSceneIndexes() = 0;
    virtual void AddSceneIndexTime(SInt64 time) = 0;
};

class CMediaReader {
public:
    CMediaReader() = default;
    CMediaReader(const CMediaReader&) = delete;
    CMediaReader& operator=(const CMediaReader&) = delete;
    virtual ~CMediaReader() = default;

    virtual void SetMovieAsset(CMediaReaderSceneIndex* asset) { fMovieAsset = asset; }
    virtual TCFString GetName() = 0;
    virtual Int64 GetLength() = 0;
    virtual SInt32 GetBlockSize() = 0;
    virtual void SetSequencialOnly(bool sequential) { fSequentialOnly = sequential; }
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void SetMark(Int64 mark) = 0;
    virtual Int64 GetMark() = 0;
    virtual long Read(void* buffer, long count, Int64 offset) = 0;
    virtual long ReadSome(void* buffer, long count) = 0;

    // A new reader the caller owns: RIFF CDXA, then (for sequential use) a
    // VOB followed by its navigation packs, else a regular file.
    static CMediaReader* CreateMediaReader(const TFSSpec& spec, bool sequential);
    // Video CD tracks of a mounted disc are not read as raw sectors here:
    // always false.
    static bool IsVCDFile(const TFSSpec& spec);

protected:
    bool fSequentialOnly = false;
    CMediaReaderSceneIndex* fMovieAsset = nullptr;
};
