// The File Manager's volume calls.
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSNameCodec.h"
#include "files/FSPosixStatus.h"
#include "files/volumes/FSVolumeInfoReader.h"
#include "files/volumes/FSVolumeTable.h"
#include "files/Files.h"
#include "text/TextEncodings.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The classic fields common to PBHGetVInfo and PBXGetVolInfo.
template <typename PB> OSErr FillClassic(PB* pb) {
    // A template because the two parameter blocks are separate types that share these field names.
    // On an error nothing in the block has been changed yet.
    FSVolume volume;
    if (OSErr err = FSVolumeInfoReader::Find(pb->ioVRefNum, pb->ioVolIndex, volume)) return err;
    FSVolumeInfo info;
    if (OSErr err = FSVolumeInfoReader::Fill(volume, info)) return err;
    // The volume found is written back, so a caller that asked by index learns its reference
    // number. PBXGetVolInfoSync relies on this for its second lookup.
    pb->ioVRefNum = volume.vRefNum;
    pb->ioVCrDate = FSVolumeInfoReader::LocalDate(info.createDate);
    pb->ioVLsMod = FSVolumeInfoReader::LocalDate(info.modifyDate);
    pb->ioVAtrb = short(info.flags);
    pb->ioVNmFls = 0;
    pb->ioVBitMap = 0;
    pb->ioAllocPtr = 0;
    // The field has 16 bits, so larger counts are held at 65535 instead of wrapping: 65536 blocks
    // would otherwise read as 0.
    pb->ioVNmAlBlks = (unsigned short)(info.totalBlocks > 0xFFFF ? 0xFFFF : info.totalBlocks);
    pb->ioVAlBlkSiz = info.blockSize;
    pb->ioVClpSiz = info.dataClumpSize;
    pb->ioAlBlSt = 0;
    pb->ioVNxtCNID = 0;
    pb->ioVFrBlk = (unsigned short)(info.freeBlocks > 0xFFFF ? 0xFFFF : info.freeBlocks);
    pb->ioVSigWord = info.signature;
    pb->ioVDrvInfo = 0;
    pb->ioVDRefNum = 0;
    pb->ioVFSID = short(info.filesystemID);
    pb->ioVBkUp = 0;
    pb->ioVSeqNum = 0;
    pb->ioVWrCnt = FSVolumeTable::Shared().WriteCount(volume.vRefNum);
    pb->ioVFilCnt = info.fileCount;
    pb->ioVDirCnt = info.folderCount;
    std::memset(pb->ioVFndrInfo, 0, sizeof pb->ioVFndrInfo);
    if (pb->ioNamePtr) {
        std::u16string units = FSNameCodec::Decode(volume.name);
        std::string name;
        UTF16ToMacRoman(reinterpret_cast<const UniChar*>(units.data()), units.size(), name, '_');
        // The classic limit for volume names. Mac Roman has one byte per character, so the cut
        // can't split one.
        if (name.size() > 27) name.resize(27);
        // A Pascal string: the length byte comes first and there is no closing NUL, so the
        // caller's buffer needs up to 28 bytes.
        pb->ioNamePtr[0] = UInt8(name.size());
        std::memcpy(pb->ioNamePtr + 1, name.data(), name.size());
    }
    return noErr;
}

} // namespace

OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory) {
    FSVolume found;
    // The index counts only when no volume is named; a valid reference number overrides it.
    long index = volume == kFSInvalidVolumeRefNum ? long(volumeIndex) : 0;
    if (volume == kFSInvalidVolumeRefNum && volumeIndex == 0) return nsvErr;
    if (OSErr err = FSVolumeInfoReader::Find(volume, index, found)) return err;
    // Set before the details are read, so it is filled in even when Fill then fails.
    if (actualVolume) *actualVolume = found.vRefNum;
    // The bitmap only decides whether anything is wanted: any bit set fills in the whole
    // structure.
    if (info && whichInfo != kFSVolInfoNone)
        if (OSErr err = FSVolumeInfoReader::Fill(found, *info)) return err;
    if (volumeName) FSNameCodec::ToHFSUniStr255(found.name, *volumeName);
    if (rootDirectory) FSCatalog::MakeRef(found.vRefNum, 2, *rootDirectory);
    return noErr;
}

OSErr FSFlushVolume(FSVolumeRefNum vRefNum) {
    FSVolume volume;
    if (OSErr err = FSVolumeInfoReader::Find(vRefNum, 0, volume)) return err;
    // syncfs flushes the file system that a descriptor belongs to, so opening the mount folder for
    // reading is enough.
    int fd = open(volume.mountPoint.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FSStatusFromErrno(errno);
    int result = syncfs(fd);
    // Kept before close, which may change errno.
    int err = errno;
    close(fd);
    return result == 0 ? noErr : FSStatusFromErrno(err);
}

OSErr FlushVol(ConstStr63Param, short vRefNum) {
    // The name is ignored; the volume is chosen by reference number alone.
    return FSFlushVolume(vRefNum);
}

OSErr PBFlushVolSync(ParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    return paramBlock->volumeParam.ioResult = FSFlushVolume(paramBlock->volumeParam.ioVRefNum);
}

OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    return paramBlock->volumeParam.ioResult = FillClassic(&paramBlock->volumeParam);
}

OSErr PBXGetVolInfoSync(XVolumeParamPtr paramBlock) {
    if (!paramBlock) return paramErr;
    OSErr err = FillClassic(paramBlock);
    if (!err) {
        FSVolume volume;
        FSVolumeInfo info;
        // Index 0 is right even if the caller asked by index, as FillClassic has put the real
        // reference number into the block.
        err = FSVolumeInfoReader::Find(paramBlock->ioVRefNum, 0, volume);
        if (!err) err = FSVolumeInfoReader::Fill(volume, info);
        // These are the full byte counts, not bound by the 16-bit block counts above. If this
        // second lookup fails they become 0.
        paramBlock->ioVTotalBytes = err ? 0 : info.totalBytes;
        paramBlock->ioVFreeBytes = err ? 0 : info.freeBytes;
    }
    return paramBlock->ioResult = err;
}

OSErr PBHGetVolParmsSync(HParmBlkPtr paramBlock) {
    if (!paramBlock) return paramErr;
    HIOParam& pb = paramBlock->ioParam;
    pb.ioActCount = 0;
    FSVolume volume;
    // A null buffer is refused before any lookup, and ioActCount then stays 0.
    OSErr err = pb.ioBuffer ? FSVolumeInfoReader::Find(pb.ioVRefNum, 0, volume) : paramErr;
    if (!err) {
        GetVolParmsInfoBuffer parms;
        FSVolumeInfoReader::Parms(volume, parms);
        // The caller gets as much of the structure as it asked for, from its start. The size is
        // cast to signed so that a request of -1 stays negative here and becomes 0 on the next
        // line, not a huge copy.
        SInt32 count = pb.ioReqCount < SInt32(sizeof parms) ? pb.ioReqCount : SInt32(sizeof parms);
        count = count < 0 ? 0 : count;
        std::memcpy(pb.ioBuffer, &parms, size_t(count));
        pb.ioActCount = count;
    }
    return pb.ioResult = err;
}
