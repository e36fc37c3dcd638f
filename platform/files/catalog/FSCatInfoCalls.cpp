// PBGetCatInfoSync over the FSRef calls.
#include "base/DateTimeUtils.h"
#include "files/Files.h"

#include <cstring>

namespace {
UInt32 LocalDate(const UTCDateTime& date) {
    UInt32 local = 0;
    // A zero date stands for no date and stays zero instead of being shifted by the time zone.
    if (date.lowSeconds || date.highSeconds) ConvertUTCToLocalTime(date.lowSeconds, &local);
    return local;
}

// The classic size fields are signed: a fork of 3 GiB reports 0x7FFFFFFF, where a plain cast would
// give a negative size.
SInt32 Clamp32(UInt64 value) { return value > 0x7FFFFFFF ? 0x7FFFFFFF : SInt32(value); }

// The index-th item (from 1) of the folder.
OSErr FindByIndex(const FSRef& folder, short index, FSRef& item) {
    FSIterator iterator;
    if (OSErr err = FSOpenIterator(&folder, kFSIterateFlat, &iterator)) return err;
    OSErr err = noErr;
    // Each pass fetches one item into the same reference, so after the last pass it holds the item
    // asked for.
    for (short i = 1; i <= index; ++i) {
        ItemCount got = 0;
        err = FSGetCatalogInfoBulk(iterator, 1, &got, nullptr, kFSCatInfoNone, nullptr, &item, nullptr, nullptr);
        // The last item may arrive together with errFSNoMoreItems, so a fetched item counts
        // whichever of the two codes comes with it. A pass that fetches nothing means the index is
        // past the end, which becomes fnfErr.
        if (got == 1 && (err == noErr || err == errFSNoMoreItems)) {
            err = noErr;
            continue;
        }
        if (err == noErr || err == errFSNoMoreItems) err = fnfErr;
        break;
    }
    FSCloseIterator(iterator);
    return err;
}

OSErr LocateItem(const CInfoPBRec& pb, FSRef& ref) {
    const HFileInfo& in = pb.hFileInfo;
    static const unsigned char kNoName[1] = {0};
    // With a nonzero index ioNamePtr is an output, so the lookup gets an empty name. What it finds
    // is then the folder to count in, or, for a negative index, the answer itself.
    const unsigned char* name = (in.ioFDirIndex == 0 && in.ioNamePtr) ? in.ioNamePtr : kNoName;
    FSSpec spec;
    OSErr err = FSMakeFSSpec(in.ioVRefNum, in.ioDirID, name, &spec);
    if (err) return err;
    if ((err = FSpMakeFSRef(&spec, &ref))) return err;
    if (in.ioFDirIndex > 0) {
        FSRef folder = ref;
        return FindByIndex(folder, in.ioFDirIndex, ref);
    }
    return noErr;
}

void FillFile(const FSCatalogInfo& info, HFileInfo& out) {
    std::memcpy(&out.ioFlFndrInfo, info.finderInfo, sizeof out.ioFlFndrInfo);
    std::memcpy(&out.ioFlXFndrInfo, info.extFinderInfo, sizeof out.ioFlXFndrInfo);
    // The file's own ID replaces the directory ID passed in, so a caller stepping through a folder
    // by index must set ioDirID again before each call.
    out.ioDirID = SInt32(info.nodeID);
    out.ioFlLgLen = Clamp32(info.dataLogicalSize);
    out.ioFlPyLen = Clamp32(info.dataPhysicalSize);
    out.ioFlRLgLen = Clamp32(info.rsrcLogicalSize);
    out.ioFlRPyLen = Clamp32(info.rsrcPhysicalSize);
    out.ioFlCrDat = LocalDate(info.createDate);
    out.ioFlMdDat = LocalDate(info.contentModDate);
    out.ioFlBkDat = LocalDate(info.backupDate);
    out.ioFlParID = SInt32(info.parentDirID);
}

void FillFolder(const FSCatalogInfo& info, DirInfo& out) {
    std::memcpy(&out.ioDrUsrWds, info.finderInfo, sizeof out.ioDrUsrWds);
    std::memcpy(&out.ioDrFndrInfo, info.extFinderInfo, sizeof out.ioDrFndrInfo);
    out.ioDrDirID = SInt32(info.nodeID);
    // The count field has 16 bits: a folder of 70000 items reports 65535.
    out.ioDrNmFls = info.valence > 0xFFFF ? 0xFFFF : (unsigned short)info.valence;
    out.ioDrCrDat = LocalDate(info.createDate);
    out.ioDrMdDat = LocalDate(info.contentModDate);
    out.ioDrBkDat = LocalDate(info.backupDate);
    out.ioDrParID = SInt32(info.parentDirID);
}
} // namespace

OSErr PBGetCatInfoSync(CInfoPBPtr pb) {
    if (!pb) return paramErr;
    FSRef ref;
    OSErr err = LocateItem(*pb, ref);
    FSCatalogInfo info;
    FSSpec spec;
    if (!err) err = FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, &spec, nullptr);
    pb->hFileInfo.ioResult = err;
    if (err) return err;
    HFileInfo& out = pb->hFileInfo;
    out.ioVRefNum = info.volume;
    bool folder = info.nodeFlags & kFSNodeIsDirectoryMask;
    out.ioFlAttrib = SInt8((folder ? kioFlAttribDirMask : 0) | (info.nodeFlags & kFSNodeLockedMask));
    if (folder)
        FillFolder(info, pb->dirInfo);
    else
        FillFile(info, out);
    // With index zero the name was the caller's input and is left alone. Otherwise the length byte
    // and the characters are copied, up to 64 bytes.
    if (out.ioNamePtr && out.ioFDirIndex != 0) std::memcpy(out.ioNamePtr, spec.name, spec.name[0] + 1);
    return noErr;
}
