// Turns the bytes of a disc's contents into disc sectors of 2048, 2056 or
// 2352 bytes and hands whole sectors to OutputSectors, which a subclass
// defines. Items are copied as 2048-byte input blocks into the caller's
// buffer and expanded there in place, from the last block backwards.
//
// A sectorizer belongs to one thread.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"
#include "src/images/sectors/USector.h"

class CBigFile;
class CForkReadAhead;
class CProgressIndicator;
class TCFString;
class VirtualFileContents;
struct FSSpec;

class CSectorizer {
public:
    static constexpr long kUserDataSize = 2048;
    static constexpr long kDefaultSubheader = 0x00000800;     // submode Data
    static constexpr long kDefaultLastSubheader = 0x00008900; // End of File, Data, End of Record
    static constexpr long kMarkerCount = 5;

    // buffer holds capacity × sectorSize bytes; it is not owned.
    CSectorizer(char* buffer, long capacity, short sectorSize);
    virtual ~CSectorizer() = default;
    CSectorizer(const CSectorizer&) = delete;
    CSectorizer& operator=(const CSectorizer&) = delete;

    virtual void SetProgressIndicator(CProgressIndicator* indicator);
    // sub 0 selects the defaults.
    virtual void SetSubheader(long sub, long lastSub);
    virtual long GetCurrentSector();
    virtual long GetByteCount();
    virtual Int64 GetBytePos();

    // Copies a record that stays inside one sector: a record that would
    // cross the sector's end starts the next sector.
    virtual void CopyTo(const char* data, long len);
    // Copies a record that may cross into the next sector.
    virtual void CopyToFillSector(const char* data, long len);
    // Pads a started sector with zeros and outputs it; answers the bytes
    // placed since the last flush, padding included, and starts that count
    // again.
    virtual long FlushSector(unsigned char last);
    virtual void Rewind();
    virtual void WriteNullBlock(long unused);
    virtual void WriteNullBlocks(long count, long unused);
    // Pads the buffer to whole sectors and outputs it as the end of an item.
    virtual void FlushBuffer();
    // A header for the next file, counted in that file's padding.
    virtual void CopyFileHeader(const char* data, long len);
    // len 0: the whole fork.
    virtual void CopyResFork(FSSpec* file, Int64 len);
    virtual void CopyDataFork(FSSpec* file, Int64 len, unsigned char realTime);
    virtual void CopyPtr(const char* data, long len, unsigned char realTime);
    // Opens the contents, copies len bytes of them and closes them again,
    // also when the copy fails.
    virtual void CopyVirtualFile(VirtualFileContents* contents, const TCFString& name, Int64 len,
                                 unsigned char realTime);
    // Scrambling applies to 2352-byte sectors only.
    virtual void SetScrambling(unsigned char scramble);
    virtual void SetHeaderTime(unsigned char minute, unsigned char second, unsigned char frame);
    virtual void SetInputBlocksize(long size);
    virtual void ResetMarkers();
    // Setting a marker that already holds another non-zero value throws -50.
    virtual void SetMarker(long index, long value);
    virtual long GetMarker(long index);
    virtual void CopyFile(CBigFile& file, Int64 len);
    // Whole 2352-byte sectors (real-time files); only the headers change.
    virtual void CopyRTFFile(CBigFile& file, Int64 len);
    // The forks the coming copies read are taken from readAhead when it has
    // them (null: none). Set by the read-ahead itself.
    void SetReadAhead(CForkReadAhead* readAhead) { fReadAhead = readAhead; }

protected:
    virtual void OutputSectors(char* data, long count) = 0;
    // Called after each buffer-load of an item of total bytes (header
    // included); last marks the item's final load.
    virtual void OutputPadded2KSectors(Int64 total, unsigned char last);
    virtual void Output2KSectors(unsigned char last);
    virtual void Output2056Sectors();
    virtual void OutputRTFSectors(char* data, long count);
    virtual void CopyRTFPtr(const char* data, long len);
    virtual void CopyVirtualFile(VirtualFileContents* contents, Int64 len);
    virtual void CopyVirtualRTFFile(VirtualFileContents* contents, Int64 len);
    virtual void UpdateProgress(long n);

    void PatchUp2KSectors(char* buffer, long n, unsigned char last);
    void PatchUp2056Sectors(char* buffer, long n);
    void ScrambleIfSet(char* buffer, long n);
    long BufferBytes() const { return fCapacity * kUserDataSize; }

    long fRunByteCount = 0;
    long fFillPosition = 0;
    long fPendingHeaderLength = 0;
    char* fBuffer;
    long fCapacity;
    long fSectorSize;
    long fInputBlockSize = kUserDataSize;
    long fCurrentSector = 0;
    long fSubheader = kDefaultSubheader;
    long fLastSubheader = kDefaultLastSubheader;
    bool fScrambling = false;
    tHeader fHeader = {0, 2, 0, 2};
    long fMarkers[kMarkerCount] = {};
    CProgressIndicator* fProgress = nullptr;

private:
    CForkReadAhead* fReadAhead = nullptr;

    // Fills the buffer load by load from read(destination, count) until len
    // bytes have come, handing each load to OutputPadded2KSectors.
    template <typename Reader> void CopyItem(Int64 len, Reader read);
    template <typename Reader> void CopyWholeSectors(Int64 len, Reader read);
    void CopyFork(FSSpec* file, Int64 len, bool resourceFork, bool realTime);
    // From a StForkReader or a CReadAheadFork.
    template <typename Fork> void CopyFork(Fork& file, Int64 len, bool realTime);
    // Tells the user once which item could not be read (STR# 236).
    static void ReportCopyFailure(const TCFString& name, SInt32 code, bool resourceFork);
    // Room left in the buffer; throws when there is none at all.
    long Room();
};
