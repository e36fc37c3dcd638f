#include "src/framework/navigation/CNavigationFilter.h"

#include "src/foundation/files/TFSSpec.h"

#include <cstring>

OSErr CNavigationFilter::GetInfoPBRecFromFSSpec(const TFSSpec& spec, CInfoPBRec& pb) {
    // The name buffer must outlive the call only: the fields read afterwards
    // are the volume, the ids, the Finder info and the attributes.
    static thread_local Str63 name;
    FSSpec classic = spec.GetFSSpec();
    std::memcpy(name, classic.name, sizeof name);
    std::memset(&pb, 0, sizeof pb);
    pb.hFileInfo.ioVRefNum = classic.vRefNum;
    pb.hFileInfo.ioDirID = classic.parID;
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioFDirIndex = 0;
    return PBGetCatInfoSync(&pb);
}
