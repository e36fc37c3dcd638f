// The catalog of an HFS Plus volume: keys of a parent ID and a UTF-16 name,
// in the HFS Plus case-folding order, and the bitmap of the text encodings of
// the names written.
#pragma once

#include "src/builders/hfs/CCatalogFile.h"

class CDir;

class CCatalogFileHFSExt : public CCatalogFile {
public:
    static constexpr UInt16 kFolderRecord = 1, kFileRecord = 2, kFolderThreadRecord = 3,
                            kFileThreadRecord = 4;
    static constexpr int kFolderRecordSize = 88, kFileRecordSize = 248;
    // File record fields.
    static constexpr int kFileDataFork = 88, kFileResourceFork = 168;

    int CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) override;
    int CompareKey(const void* a, const void* b) override;

    OSErr GetDataForkInfo(long parentID, HFSUniStr255& name, long* start, Int64* length) override;
    OSErr GetResForkInfo(long parentID, HFSUniStr255& name, long* start, long* length) override;
    OSErr SetFileStart(long parentID, HFSUniStr255& name, long* start, long blockSize) override;
    using CCatalogFile::GetDataForkInfo;
    using CCatalogFile::GetResForkInfo;
    using CCatalogFile::SetFileStart;

    // Notes a name's text encoding in the bitmap: encoding 140 is bit 49,
    // 152 bit 48, other encodings above 63 bit 0.
    void AddEncoding(UInt32 encoding);
    UInt64 GetEncodingsBitmap() const { return fEncodings; }
    static int EncodingBit(UInt32 encoding);

    // The item's name (empty for a thread record) and its text encoding.
    static void GetItemName(tLeafNodeInfo* item, HFSUniStr255& name, unsigned long* encoding);
    // The lookup key of a name in a folder; its size in bytes.
    static long MakeKey(long parentID, const HFSUniStr255& name, UInt8* key);

protected:
    void PlaceForks(UInt8* data, long* start, long blockSize) override;

private:
    UInt8* FindFile(long parentID, const HFSUniStr255& name);

    UInt64 fEncodings = 0;
};
