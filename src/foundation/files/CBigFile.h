// The file object through which the program reads and writes contents: the
// data fork or the resource fork of a file, at 64-bit offsets, with a mark
// for sequential use. Transfers go straight to the platform calls (callers
// pass large blocks); each runs at the thread library's free level. The base
// of segmented, compressed and encrypted files.
//
// A CBigFile belongs to one thread at a time.
#pragma once

#include "src/foundation/files/CFile.h"
#include "src/foundation/core/Int64.h"

class CFileIOPrimitives;

class CBigFile : public CFile {
public:
    CBigFile(bool useCache, bool resolveAlias);
    CBigFile(const TFSSpec& spec, bool resolveAlias);
    ~CBigFile() override;

    // The data fork.
    void Open(signed char permission) override;
    // Keeps the file closed even when the platform's close fails, then throws.
    void Close() override;
    bool IsOpen() override;

    virtual void SetLength(Int64 length);
    virtual Int64 GetLength();
    virtual void SetMark(Int64 mark);
    virtual Int64 GetMark();
    // Reserves room for length bytes without changing the length.
    virtual void Allocate(Int64 length);
    virtual void OpenResFork(signed char permission);
    // Closes an open fork first; the mark starts at 0, not dirty.
    virtual void OpenFork(signed char permission, bool resourceFork);
    virtual bool IsDirty();
    // Answers the previous setting.
    virtual unsigned char SetUseCache(unsigned char useCache);
    // The mark becomes offset + count; a negative count throws -50.
    virtual void Read(void* buffer, long count, Int64 offset);
    virtual void Write(void* buffer, long count, Int64 offset);
    // At the mark.
    virtual void ReadSome(void* buffer, long count);
    virtual void WriteSome(void* buffer, long count);
    virtual OSErr ReserveBandwidth(unsigned long bytesPerSecond, unsigned char exclusive);
    virtual OSErr ClearBandwidthReservation();
    // Names the file again as the open fork finds it (after a move or a
    // rename while open); 0 when closed.
    virtual OSErr UpdateFileInfo();

    static bool SystemSupportsHFSPlusAPI();
    static OSErr FlushVolume(short volume);
    // Whether the volume holds files beyond 2 GiB.
    static bool VolumeSupportsBigFiles(short volume);

protected:
    // rfNumErr when no fork is open.
    void RequireOpen();

    CFileIOPrimitives* fPrimitives = nullptr;
    short fFork = 0;
    bool fUseCache = true;
    Int64 fMark = 0;
    bool fDirty = false;
};
