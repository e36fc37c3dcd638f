#include "src/foundation/CFileIOPrimitives.h"

#include "src/foundation/CBigFile.h"
#include "src/foundation/CHFSFileIOPrimitives.h"
#include "src/foundation/CHFSPlusFileIOPrimitives.h"

OSErr CFileIOPrimitives::ReserveBandwidth(short, unsigned long, unsigned char) {
    return noErr;
}

OSErr CFileIOPrimitives::ClearBandwidthReservation(short) {
    return noErr;
}

CFileIOPrimitives* CFileIOPrimitives::GetFileIOPrimitives(const TFSSpec&) {
    if (CBigFile::SystemSupportsHFSPlusAPI()) return &CHFSPlusFileIOPrimitives::cHFSPlusFileIOPrimitives;
    return &CHFSFileIOPrimitives::cHFSFileIOPrimitives;
}
