#include "src/disc/UDisc.h"

#include "base/MacErrors.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/kinds/CBinCueDisc.h"
#include "src/disc/kinds/CCDPlusDisc.h"
#include "src/disc/kinds/CCDIDisc.h"
#include "src/disc/kinds/CCDROMDisc.h"
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/disc/kinds/CDVDDisc.h"
#include "src/disc/kinds/CMP3Disc.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/CFilesNFoldersDisc.h"
#include "src/disc/kinds/CHFSDisc.h"
#include "src/disc/kinds/CHybridDisc.h"
#include "src/disc/kinds/CISO9660Disc.h"
#include "src/disc/kinds/CXADisc.h"
#include "src/foundation/core/LException.h"

// Codes 8, 9, 12, 17 and those above 19 name no disc type.
bool UDisc::IsKnownDiscType(short code) {
    switch (code) {
    case 1:  // HFS volume
    case 2:  // ISO 9660
    case 3:  // hybrid
    case 4:  // CD-ROM from an image file
    case 5:  // CD-ROM XA
    case 6:  // audio CD
    case 7:  // CD-i
    case 10: // CD Extra
    case 11: // device copy
    case 13: // files and folders
    case 14: // DVD
    case 15: // disc copy
    case 16: // MP3
    case 18: // video
    case 19: // bin/cue image
        return true;
    default:
        return false;
    }
}

// A disc type joins here once the content its data track holds exists;
// until then its code is known but cannot be made.
CDisc* UDisc::NewDisc(short code) {
    if (!IsKnownDiscType(code)) return nullptr;
    switch (code) {
    case 1:
        return new CHFSDisc;
    case 2:
        return new CISO9660Disc;
    case 3:
        return new CHybridDisc;
    case 4:
        return new CCDROMDisc;
    case 6:
        return new CAudioDisc;
    case 5:
        return new CXADisc;
    case 7:
        return new CCDIDisc;
    case 10:
        return new CCDPlusDisc;
    case 11:
        return new CCDROMSCSICopyDisc;
    case 13:
        return new CFilesNFoldersDisc;
    case 14:
        return new CDVDDisc;
    case 15:
        return new CCopyDisc;
    case 16:
        return new CMP3Disc;
    case 18:
        return new CVideoDisc;
    case 19:
        return new CBinCueDisc;
    default:
        LException::Throw(paramErr);
    }
}

bool UDisc::DiscTypeSupported(short code) {
    if (!IsKnownDiscType(code)) return false;
    try {
        delete NewDisc(code);
        return true;
    } catch (const LException& e) {
        if (e.GetErrorCode() != paramErr) throw;
        return false;
    }
}
