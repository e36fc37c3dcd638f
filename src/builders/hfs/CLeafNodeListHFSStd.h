// The leaf records of an HFS catalog: thread, folder and file records with
// their keys.
#pragma once

#include "src/builders/hfs/CLeafNodeList.h"

class CLeafNodeListHFSStd : public CLeafNodeList {
public:
    using CLeafNodeList::CLeafNodeList;

    short GetKeyLen() override;
    short GetCatalogRecordLength(tLeafNodeInfo* item, short* keyLength) override;
    void GetCatalogRecord(tLeafNodeInfo* item, UInt8* out, short* length) override;

protected:
    NameForm StoredNameForm() const override { return NameForm::kHFS; }
    int CompareNames(tLeafNodeInfo& a, tLeafNodeInfo& b) override;

private:
    // The key's length byte: 6 for a thread record, else 6 + the name's
    // length, plus 1 to keep the key with its length byte at an even size.
    static UInt8 KeyLengthByte(const unsigned char* keyName);
    void WriteThreadRecord(tLeafNodeInfo* item, UInt8* data);
    void WriteFolderRecord(tLeafNodeInfo* item, UInt8* data);
    void WriteFileRecord(tLeafNodeInfo* item, UInt8* data);
};
