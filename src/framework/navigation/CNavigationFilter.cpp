#include "src/framework/navigation/CNavigationFilter.h"

#include "src/foundation/files/TFSSpec.h"

#include <cstring>

CNavigationFilter* CNavigationFilter::sCurrentFilter = nullptr;

namespace {

// The item's file reference; false when it names nothing this build knows.
bool SpecOf(const AEDesc& item, TFSSpec& spec) {
    if (item.descriptorType == typeFSRef) {
        FSRef ref;
        if (AEGetDescData(&item, &ref, sizeof ref) != noErr) return false;
        spec = TFSSpec(ref);
        return true;
    }
    FSSpec classic;
    if (AEGetDescData(&item, &classic, sizeof classic) != noErr) return false;
    spec = TFSSpec(classic);
    return true;
}

} // namespace

bool CNavigationFilter::FileAccepted(const TFSSpec&, const FInfo&) { return true; }

bool CNavigationFilter::AcceptDirectories() { return true; }

bool CNavigationFilter::AcceptInvisibles() { return false; }

bool CNavigationFilter::ObjectFilter(AEDesc* item, void* info, void*, short) {
    try {
        TFSSpec spec;
        const auto* about = static_cast<const NavFileOrFolderInfo*>(info);
        if (item) {
            if (item->descriptorType != typeFSS && item->descriptorType != typeFSRef) return true;
            if (!SpecOf(*item, spec)) return false;
        }
        // Without an item there is nothing to go on but an unnamed file
        // without Finder information.
        bool isFolder = item && about && about->isFolder;
        bool visible = !item || !about || about->visible;
        if (!visible && !AcceptInvisibles()) return false;
        if (isFolder) return AcceptDirectories();
        FInfo finderInfo{};
        if (item && about) finderInfo = about->fileInfo.finderInfo;
        return FileAccepted(spec, finderInfo);
    } catch (...) {
        return false;
    }
}

Boolean CNavigationFilter::MyNavObjectFilter(AEDesc* item, void* info, void* callBackData,
                                             NavFilterModes filterMode) {
    return sCurrentFilter ? sCurrentFilter->ObjectFilter(item, info, callBackData, filterMode) : true;
}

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
