// The leaf records of an HFS Plus catalog: thread, folder and file records
// with their keys. Folder and file records note their names' text encodings
// in the catalog's bitmap as they are written.
#pragma once

#include "src/builders/hfs/CLeafNodeList.h"

class CCatalogFileHFSExt;
struct tDirItemInfo;

class CLeafNodeListHFSExt : public CLeafNodeList {
public:
    explicit CLeafNodeListHFSExt(CCatalogFileHFSExt* catalog);

    short GetKeyLen() override;
    short GetCatalogRecordLength(tLeafNodeInfo* item, short* keyLength) override;
    void GetCatalogRecord(tLeafNodeInfo* item, UInt8* out, short* length) override;
    void NoteRecord(tLeafNodeInfo* item) override;

    // Seconds between local time and GMT, read once from the machine's time
    // zone; local dates less this are GMT dates.
    static long GMTOffset();
    // The five dates of a record (creation, content, attribute, access,
    // backup), GMT.
    static void MakeDates(const tDirItemInfo& info, UInt8* out);

protected:
    NameForm StoredNameForm() const override { return NameForm::kHFSPlus; }
    int CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b) override;

private:
    void WriteThreadRecord(tLeafNodeInfo* item, UInt8* data);
    void WriteFolderRecord(tLeafNodeInfo* item, UInt8* data, UInt32 encoding);
    void WriteFileRecord(tLeafNodeInfo* item, UInt8* data, UInt32 encoding);

    CCatalogFileHFSExt* fCatalog;
};
