// A bootable volume: the System Folder that starts it, the boot blocks, the
// blessed folder in the volume's Finder information and the drivers and
// patches written ahead of the volume.
#include "src/builders/hfs/CHFSBuilder.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "files/folders/Folders.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/hfs/UBootDriver.h"
#include "src/builders/iso/tISO9660Node.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/windows/StDeactivateDesktop.h"
#include "src/images/sectors/CSectorizer.h"

#include <cstring>
#include <initializer_list>
#include <map>

namespace {

// Asks whether an HFS Plus disc may be made bootable; item 1 goes on.
constexpr short kBootableHFSPlusAlert = 629;
constexpr ResType kBootBlocksType = 'boot';
constexpr short kBootBlocksID = 128;
constexpr long kBootBlocksSize = 1024;
// A System Folder holds more than this many items.
constexpr long kFewestSystemItems = 4;
constexpr OSType kSystemFolderType = 'macs';

const unsigned char kDesktopFolderName[] = "\016Desktop Folder";

// The folder's ID when the reference names an existing folder; 0 otherwise.
long FolderID(const FSSpec& spec) {
    Str255 name;
    std::memcpy(name, spec.name, size_t(spec.name[0]) + 1);
    CInfoPBRec info{};
    info.hFileInfo.ioNamePtr = name;
    info.hFileInfo.ioVRefNum = spec.vRefNum;
    info.hFileInfo.ioDirID = spec.parID;
    if (PBGetCatInfoSync(&info) != noErr) return 0;
    if (!(info.hFileInfo.ioFlAttrib & kioFlAttribDirMask)) return 0;
    return info.dirInfo.ioDrDirID;
}

// Whether the folder is the one its volume starts from. Every folder at the
// top is asked about, mostly on one volume: the volume's system folder is
// looked up once per volume.
class ActiveSystemFolders {
public:
    // A folder's id costs a listing of it: it is asked only on a volume that
    // has a system folder at all.
    bool Holds(const FSSpec& spec) {
        auto known = fByVolume.find(spec.vRefNum);
        if (known == fByVolume.end()) {
            short systemVolume = 0;
            long systemFolder = 0;
            OSErr err = FindFolder(spec.vRefNum, kSystemFolderType, kDontCreateFolder, &systemVolume, &systemFolder);
            known = fByVolume.emplace(spec.vRefNum, err == noErr && systemVolume == spec.vRefNum ? systemFolder : 0)
                        .first;
        }
        if (known->second == 0) return false;
        long folder = FolderID(spec);
        return folder != 0 && folder == known->second;
    }

private:
    std::map<short, long> fByVolume; // 0: the volume has no system folder
};

} // namespace

void CHFSBuilder::FindBootableSystemFolder() {
    UBootDriver::DisposeBootCode(fBootCode);
    fSystemFolderPath = TCFString();
    CISORootDir* root = GetRoot();
    if (!root) return;
    ActiveSystemFolders systemFolders;
    for (long i = 1; i <= root->GetNumItems(); ++i) {
        tISO9660Node node;
        if (GetNodeInfo(0, i, node) != noErr) continue;
        const UInt16 wanted = kISO9660Directory | kISO9660FileReference;
        if ((node.flags & wanted) != wanted) continue;
        if (GetNumSubnodes(node.subdirectoryID) <= kFewestSystemItems) continue;
        if (!systemFolders.Holds(node.fileRef)) continue;
        GetName(0, i, fSystemFolderPath);
        if (fMacOSExtended) {
            StDeactivateDesktop inactive(true);
            if (UMessenger::PresentAlert(kBootableHFSPlusAlert, 2) != 1) Fail(kSilentErr);
        }
        UBootDriver::GetBootCode(node.fileRef.vRefNum, fBootCode);
        CheckDesktopFolder();
        return;
    }
}

void CHFSBuilder::CheckDesktopFolder() {
    if (!IsBootable()) return;
    TCFString name(kDesktopFolderName);
    tISO9660Node existing;
    if (GetNodeInfo(0, name, existing) == noErr) return;
    FailOSErr(AddDirectory(0, name, nullptr, nullptr));
    FailOSErr(SetIsInvisible(0, name, 1));
}

// The boot blocks come from the application's resources; a volume that
// does not start a system has none.
void CHFSBuilder::PutBootBlocks() {
    std::memset(fHeader, 0, kBootBlocksSize);
    if (!IsBootable()) return;
    Handle blocks = GetResource(kBootBlocksType, kBootBlocksID);
    FailNILRes(blocks);
    if (GetHandleSize(blocks) < kBootBlocksSize) Fail(resNotFound);
    std::memcpy(fHeader, *blocks, kBootBlocksSize);
}

// Word 0 of the volume's Finder information names the blessed folder.
void CHFSBuilder::BlessSystemFolder(UInt8* finderInfo) {
    if (!IsBootable() || fSystemFolderPath.Length() == 0) return;
    UInt32 dir = 0;
    long index = 0;
    FailOSErr(ResolvePath(0, fSystemFolderPath, &dir, &index));
    CISODir* folder = FindDir(dir, true);
    if (!folder) Fail(paramErr);
    fBootCode.systemFolderID = folder->GetCatalogID(index);
    WriteBE32(finderInfo, fBootCode.systemFolderID);
}

void CHFSBuilder::BuildBootCode(CSectorizer* sectorizer) {
    if (!IsBootable()) return;
    sectorizer->SetInputBlocksize(2048);
    auto write = [&](Handle code) {
        if (code) sectorizer->CopyPtr(*code, GetHandleSize(code), false);
    };
    write(fBootCode.patches);
    write(fBootCode.driver43);
    write(fBootCode.driver43CD);
    if (fBootCode.atapiDriver) {
        write(fBootCode.secondDriver);
        write(fBootCode.atapiDriver);
    }
}
