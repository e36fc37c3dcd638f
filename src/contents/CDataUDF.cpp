/*
 * Picks the UDF kind; the base class makes and owns the builder.
 */
#include "src/contents/CDataUDF.h"

CDataUDF::CDataUDF() : CDataFilesNFolders(kUDF) {}

CDataUDF::~CDataUDF() = default;
