// The files-and-folders content whose volume is a UDF bridge volume: the
// data track of the DVD disc. Its own class lets the document and the
// content factory tell it apart (content code 15).
#pragma once

#include "src/contents/CDataFilesNFolders.h"

class CDataUDF : public CDataFilesNFolders {
public:
    CDataUDF();
    ~CDataUDF() override;
};
