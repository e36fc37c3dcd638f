// The catalog of an HFS volume: keys of a parent ID and a Mac Roman name of at
// most 31 characters, in the Mac order of names (case ignored, diacritics
// significant).
#pragma once

#include "src/builders/hfs/CCatalogFile.h"

class CDir;

class CCatalogFileHFSStd : public CCatalogFile {
public:
    // Record types and their lengths with the key.
    static constexpr UInt8 kFolderRecord = 1, kFileRecord = 2, kFolderThreadRecord = 3, kFileThreadRecord = 4;
    static constexpr int kFolderRecordSize = 70, kFileRecordSize = 102, kThreadRecordSize = 46;
    static constexpr int kMaxNameLength = 31;
    static constexpr short kMaxKeyLength = 37;
    // File record fields (from the record's start, after the key).
    static constexpr int kFileFlags = 2, kFileInfo = 4, kFileID = 20, kFileDataStart = 24,
                         kFileDataLength = 26, kFileDataPhysical = 30, kFileResStart = 34,
                         kFileResLength = 36, kFileResPhysical = 40, kFileCreated = 44, kFileModified = 48,
                         kFileExtInfo = 56, kFileClumpSize = 72, kFileDataExtents = 74, kFileResExtents = 86;

    int CompareName(tLeafNodeInfo* a, tLeafNodeInfo* b) override;
    int CompareKey(const void* a, const void* b) override;

    OSErr GetDataForkInfo(long parentID, const unsigned char* name, long* start, Int64* length) override;
    OSErr GetResForkInfo(long parentID, const unsigned char* name, long* start, long* length) override;
    OSErr SetFileStart(long parentID, const unsigned char* name, long* start, long blockSize) override;
    using CCatalogFile::GetDataForkInfo;
    using CCatalogFile::GetResForkInfo;
    using CCatalogFile::SetFileStart;

    // The item's Mac name as a length-prefixed string of at most 31
    // characters (a thread record's name is empty). Failures are thrown.
    static void GetShortMacName(CDir* dir, unsigned char* out, long index);
    // The lookup key of a name in a folder.
    static void MakeKey(long parentID, const unsigned char* name, UInt8* key);

protected:
    void PlaceForks(UInt8* data, long* start, long blockSize) override;

private:
    // The file record of a name, or null.
    UInt8* FindFile(long parentID, const unsigned char* name);
};
