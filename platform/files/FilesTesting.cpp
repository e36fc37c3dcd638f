#include "files/FilesTesting.h"

#include "files/FSPathExchange.h"
#include "files/FSVolumeTable.h"

void FSTestingSetCaseInsensitive(FSVolumeRefNum vRefNum, bool caseInsensitive) {
    FSVolumeTable::Shared().SetCaseInsensitive(vRefNum, caseInsensitive);
}

void FSTestingForceExchangeFallback(bool force) {
    FSPathExchange::sForceFallback = force;
}
