/*
 * Reads the root folder of a mounted volume in two steps: the volume's information gives the name,
 * and the catalog information of folder 2 gives the dates, attributes and Finder information.
 * Index 0 means the root itself and is answered from its own node; other indexes go to the base
 * class.
 */
#include "src/builders/hfs/CHFSRootDir.h"

#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/text/TCFString.h"
#include "text/TextEncodings.h"

#include <cstring>

namespace {
constexpr UInt32 kRootFolderID = 2;
}

CHFSRootDir::CHFSRootDir(short volume) : CHFSDir(nullptr, volume, kRootFolderID, 0, 0, 1), fNode{} {
    // The base class was given a null parent, so the tree's root pointer is set to this object
    // here.
    fRoot = this;
    Str255 volumeName = {0};
    HParamBlockRec volumeInfo{};
    volumeInfo.volumeParam.ioNamePtr = volumeName;
    volumeInfo.volumeParam.ioVRefNum = volume;
    FailOSErr(PBHGetVInfoSync(&volumeInfo));
    // A node name holds at most 31 characters. A 40-character name copies 32 bytes, length byte
    // included, and the length, copied as 40, must then be set to 31.
    std::memcpy(fNode.name, volumeName, size_t(std::min<int>(volumeName[0], 31)) + 1);
    fNode.name[0] = UInt8(std::min<int>(volumeName[0], 31));
    // The reference number the call returned replaces the one passed in, and the catalog call
    // below uses it.
    fVolume = volumeInfo.volumeParam.ioVRefNum;

    Str255 empty = {0};
    CInfoPBRec info{};
    info.dirInfo.ioNamePtr = empty;
    info.dirInfo.ioVRefNum = fVolume;
    info.dirInfo.ioDrDirID = SInt32(kRootFolderID);
    // Index -1 asks for the folder whose ID is in ioDrDirID, so the empty name is not used to find
    // it.
    info.dirInfo.ioFDirIndex = -1;
    FailOSErr(PBGetCatInfoSync(&info));
    fNode.created = fCreated = info.dirInfo.ioDrCrDat;
    fNode.modified = fModified = info.dirInfo.ioDrMdDat;
    fNode.catalogID = UInt32(info.dirInfo.ioDrDirID);
    fNode.attributes = UInt8(info.dirInfo.ioFlAttrib);
    StoreFinderInfo(true, &info.dirInfo.ioDrUsrWds, &info.dirInfo.ioDrFndrInfo, fNode);
    fNode.volume = fVolume;
    // In HFS the root's parent has the reserved ID 1, which belongs to no real folder.
    fNode.parentID = 1;
    fNode.flags = tHFSNode::kSubfolderRead;
}

CHFSRootDir::~CHFSRootDir() = default;

tHFSNode* CHFSRootDir::GetNodePtr(long index) {
    return index == 0 ? &fNode : CHFSDir::GetNodePtr(index);
}

void CHFSRootDir::GetFullPath(long index, TCFString& path) {
    path = TCFString();
    if (index == 0)
        path = TCFString(":") + TCFString(fNode.name, kTextEncodingMacRoman);
    else
        AddToPath(index, path);
}

OSErr CHFSRootDir::GetMacName(TCFString& name, long index) {
    if (index == 0) {
        name = TCFString(fNode.name, kTextEncodingMacRoman);
        return noErr;
    }
    return CHFSDir::GetMacName(name, index);
}

OSErr CHFSRootDir::GetMacName(HFSUniStr255& name, long index, unsigned long* encoding) {
    if (index == 0) {
        // The encoding is received in a local, so the caller may pass null for it.
        unsigned long itemEncoding = 0;
        UniStrCopy(fNode.name, name, itemEncoding);
        if (encoding) *encoding = itemEncoding;
        return noErr;
    }
    return CHFSDir::GetMacName(name, index, encoding);
}
