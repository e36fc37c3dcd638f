#include "files/FilesTesting.h"

#include "files/forks/FSPathExchange.h"
#include "files/volumes/FSVolumeTable.h"

void FSTestingSetCaseInsensitive(FSVolumeRefNum vRefNum, bool caseInsensitive) {
    FSVolumeTable::Shared().SetCaseInsensitive(vRefNum, caseInsensitive);
}

void FSTestingForceExchangeFallback(bool force) {
    FSPathExchange::sForceFallback = force;
}
