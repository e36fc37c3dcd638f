/*
 * Chooses the set of platform calls by what the system offers, not by the volume, so the spec is
 * ignored. The sets are shared static objects without data of their own; callers pass the fork
 * number each time and must not delete them.
 */
#include "src/foundation/files/CFileIOPrimitives.h"

#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CHFSFileIOPrimitives.h"
#include "src/foundation/files/CHFSPlusFileIOPrimitives.h"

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
