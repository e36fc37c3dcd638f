// The classic File Manager calls: FSSpec records and parameter blocks, with
// 32-bit offsets where the classic calls had them.
#include "files/Files.h"
#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/catalog/FSClassicLookup.h"
#include "files/catalog/FSNameCodec.h"
#include "files/catalog/FSNodeRegistry.h"
#include "files/forks/FSForkNames.h"
#include "files/forks/FSForkTable.h"

#include <cstdint>
#include <cstring>

namespace {

void CopyName(const unsigned char* name, unsigned char* str63) {
    size_t length = name ? name[0] : 0;
    // A Str63 holds 63 characters behind its length byte, so a longer name is cut; a null name
    // becomes an empty one.
    if (length > 63) length = 63;
    str63[0] = UInt8(length);
    if (length) std::memcpy(str63 + 1, name + 1, length);
}

OSErr OpenClassicFork(HParmBlkPtr pb, bool resource) {
    if (!pb) return paramErr;
    // Cleared before the lookup, so that a failure does not leave the caller with an old reference
    // number.
    pb->ioParam.ioRefNum = 0;
    FSItem folder, item;
    OSErr err = FSClassicLookup::Item(pb->ioParam.ioVRefNum, pb->fileParam.ioDirID, pb->ioParam.ioNamePtr,
                                      folder, item);
    if (!err && item.st.IsDirectory())
        err = (pb->ioParam.ioNamePtr && pb->ioParam.ioNamePtr[0]) ? notAFileErr : fnfErr;
    FSIORefNum refNum = 0;
    if (!err) {
        FSRef ref;
        FSCatalog::MakeRef(item, ref);
        HFSUniStr255 forkName;
        resource ? FSForkNames::Resource(forkName) : FSForkNames::Data(forkName);
        // Opening through FSOpenFork gives a reference number that the newer fork calls accept
        // too, which ClassicIO and PBCloseSync rely on.
        err = FSOpenFork(&ref, forkName.length, forkName.unicode, pb->ioParam.ioPermssn, &refNum);
    }
    pb->ioParam.ioRefNum = refNum;
    return pb->ioParam.ioResult = err;
}

// A 32-bit read or write of the classic calls.
OSErr ClassicIO(ParmBlkPtr pb, bool write) {
    if (!pb) return paramErr;
    IOParam& io = pb->ioParam;
    io.ioActCount = 0;
    if (io.ioReqCount < 0) return io.ioResult = paramErr;
    ByteCount actual = 0;
    // From the start, the 32-bit offset counts up to 4 GiB; from the mark or the
    // end it may be negative.
    bool fromStart = (io.ioPosMode & 0x03) == fsFromStart;
    SInt64 offset = fromStart ? SInt64(UInt32(io.ioPosOffset)) : SInt64(io.ioPosOffset);
    OSErr err = write ? FSWriteFork(io.ioRefNum, UInt16(io.ioPosMode), offset, ByteCount(io.ioReqCount),
                                    io.ioBuffer, &actual)
                      : FSReadFork(io.ioRefNum, UInt16(io.ioPosMode), offset, ByteCount(io.ioReqCount),
                                   io.ioBuffer, &actual);
    // The count is stored on an error too, since a read that meets the end of the fork may have
    // delivered some bytes.
    io.ioActCount = SInt32(actual);
    SInt64 mark = 0;
    FSGetForkPosition(io.ioRefNum, &mark);
    // The mark replaces the offset passed in. A mark of 3 GiB comes back negative, but the same 32
    // bits passed in again from the start are read as 3 GiB.
    io.ioPosOffset = SInt32(mark);
    return io.ioResult = err;
}

} // namespace

OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* spec) {
    if (!spec) return paramErr;
    FSItem folder, item;
    OSErr err = FSClassicLookup::Item(vRefNum, dirID, fileName, folder, item);
    if (err == noErr) {
        FSCatalogInfoReader::Spec(item, *spec);
    } else if (err == fnfErr) {
        // A missing item still yields a usable spec, which is what FSpCreate needs to make the
        // file. This relies on the lookup having filled in the folder before it returns fnfErr.
        std::memset(spec, 0, sizeof *spec);
        spec->vRefNum = folder.volume.vRefNum;
        spec->parID = SInt32(folder.nodeID);
        CopyName(fileName, spec->name);
    }
    return err;
}

OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef) {
    if (!source || !newRef) return paramErr;
    FSItem folder, item;
    if (OSErr err = FSClassicLookup::Item(source->vRefNum, source->parID, source->name, folder, item))
        return err;
    FSCatalog::MakeRef(item, *newRef);
    return noErr;
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode) {
    if (!spec) return paramErr;
    FSItem folder, item;
    OSErr err = FSClassicLookup::Item(spec->vRefNum, spec->parID, spec->name, folder, item);
    // Here fnfErr is the result hoped for: the folder is there and the name is free. Success means
    // that the name is taken.
    if (err != fnfErr) return err == noErr ? dupFNErr : err;
    FSRef parent;
    FSCatalog::MakeRef(folder, parent);
    // The Mac Roman name goes through POSIX bytes to the UTF-16 units the create call takes. The
    // string must outlive that call, which gets a pointer into it.
    std::u16string name = FSNameCodec::Decode(FSNameCodec::FromMacRoman(spec->name));
    FSCatalogInfo info{};
    FileInfo finder{fileType, creator, 0, {0, 0}, 0};
    std::memcpy(info.finderInfo, &finder, sizeof finder);
    // With both codes zero there is nothing to record, so the call is told to set no Finder
    // information.
    FSCatalogInfoBitmap which = (creator || fileType) ? kFSCatInfoFinderInfo : kFSCatInfoNone;
    return FSCreateFileUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()), which,
                               &info, nullptr, nullptr);
}

OSErr PBMakeFSRefSync(FSRefParam* pb) {
    if (!pb || !pb->newRef) return paramErr;
    FSItem folder, item;
    OSErr err = FSClassicLookup::Item(pb->ioVRefNum, pb->ioDirID, pb->ioNamePtr, folder, item);
    if (!err) FSCatalog::MakeRef(item, *pb->newRef);
    return pb->ioResult = err;
}

OSErr PBOpenForkSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    return pb->ioResult =
               FSOpenFork(pb->ref, pb->forkNameLength, pb->forkName, pb->permissions, &pb->forkRefNum);
}

OSErr PBCloseForkSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    return pb->ioResult = FSCloseFork(pb->forkRefNum);
}

OSErr PBReadForkSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    ByteCount actual = 0;
    OSErr err = FSReadFork(pb->forkRefNum, pb->positionMode, pb->positionOffset, pb->requestCount, pb->buffer,
                           &actual);
    pb->actualCount = UInt32(actual);
    // positionOffset is both input and output: the mark after the transfer replaces the offset
    // asked for. A caller that repeats a read relative to the mark must set it back to zero first,
    // or the mark would be added as an offset.
    FSGetForkPosition(pb->forkRefNum, &pb->positionOffset);
    return pb->ioResult = err;
}

OSErr PBWriteForkSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    ByteCount actual = 0;
    OSErr err = FSWriteFork(pb->forkRefNum, pb->positionMode, pb->positionOffset, pb->requestCount,
                            pb->buffer, &actual);
    pb->actualCount = UInt32(actual);
    // As for reads, the offset passed in is replaced by the mark after the transfer.
    FSGetForkPosition(pb->forkRefNum, &pb->positionOffset);
    return pb->ioResult = err;
}

OSErr PBGetForkSizeSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    // The size comes back in positionOffset, the field that reads and writes take their offset
    // from, so it must be set again before one of those.
    return pb->ioResult = FSGetForkSize(pb->forkRefNum, &pb->positionOffset);
}

OSErr PBSetForkSizeSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    return pb->ioResult = FSSetForkSize(pb->forkRefNum, pb->positionMode, pb->positionOffset);
}

OSErr PBAllocateForkSync(FSForkIOParam* pb) {
    if (!pb) return paramErr;
    UInt64 actual = 0;
    OSErr err = FSAllocateFork(pb->forkRefNum, pb->allocationFlags, pb->positionMode, pb->positionOffset,
                               pb->allocationAmount, &actual);
    // What was obtained replaces what was asked for, on failure as well, so a caller that wants to
    // try again must keep its own copy of the amount.
    pb->allocationAmount = actual;
    return pb->ioResult = err;
}

OSErr PBHOpenDFSync(HParmBlkPtr pb) {
    return OpenClassicFork(pb, false);
}
OSErr PBHOpenRFSync(HParmBlkPtr pb) {
    return OpenClassicFork(pb, true);
}

OSErr PBCloseSync(ParmBlkPtr pb) {
    if (!pb) return paramErr;
    return pb->ioParam.ioResult = FSCloseFork(pb->ioParam.ioRefNum);
}

OSErr PBReadSync(ParmBlkPtr pb) {
    return ClassicIO(pb, false);
}
OSErr PBWriteSync(ParmBlkPtr pb) {
    return ClassicIO(pb, true);
}

OSErr PBGetEOFSync(ParmBlkPtr pb) {
    if (!pb) return paramErr;
    SInt64 size = 0;
    OSErr err = FSGetForkSize(pb->ioParam.ioRefNum, &size);
    // The size travels in a pointer-sized field as a signed 32-bit number: 3 GiB is stored as
    // 0xFFFFFFFFC0000000 with 64-bit pointers.
    pb->ioParam.ioMisc = reinterpret_cast<Ptr>(intptr_t(SInt32(size)));
    return pb->ioParam.ioResult = err;
}

OSErr PBSetEOFSync(ParmBlkPtr pb) {
    if (!pb) return paramErr;
    // Taking the low 32 bits as unsigned undoes the sign extension of PBGetEOFSync:
    // 0xFFFFFFFFC0000000 becomes 0xC0000000, which is 3 GiB again.
    UInt32 size = UInt32(reinterpret_cast<uintptr_t>(pb->ioParam.ioMisc));
    return pb->ioParam.ioResult = FSSetForkSize(pb->ioParam.ioRefNum, fsFromStart, SInt64(size));
}

OSErr PBGetFCBInfoSync(FCBPBPtr pb) {
    if (!pb) return paramErr;
    // A positive index picks an open fork by its position and takes precedence over ioRefNum. The
    // shared pointer keeps the control block alive until the call returns, even if the fork is
    // closed meanwhile.
    std::shared_ptr<FSForkControlBlock> fork =
        pb->ioFCBIndx > 0 ? FSForkTable::Shared().Nth(pb->ioVRefNum, pb->ioFCBIndx)
                          : (pb->ioRefNum > 0 ? FSForkTable::Shared().Find(pb->ioRefNum) : nullptr);
    // An index past the last open fork gives nsvErr, which ends a caller's walk upwards from 1.
    if (!fork) return pb->ioResult = pb->ioFCBIndx > 0 ? nsvErr : rfNumErr;
    FSItem item;
    // Name and parent come from the item as it is on disk now, so a fork whose file was deleted
    // gives the lookup's error.
    if (OSErr err = FSCatalog::ResolveID(fork->vRefNum, fork->nodeID, item)) return pb->ioResult = err;
    SInt64 size = 0;
    FSGetForkSize(fork->refNum, &size);
    // A caller that asked by index learns the reference number from here.
    pb->ioRefNum = fork->refNum;
    pb->ioFCBFlNm = SInt32(item.nodeID);
    // The two bits are independent: a resource fork open for writing gives 0x0300.
    pb->ioFCBFlags = short((fork->canWrite ? 0x0100 : 0) | (fork->resource ? 0x0200 : 0));
    pb->ioFCBStBlk = 0;
    pb->ioFCBEOF = SInt32(size);
    pb->ioFCBPLen = SInt32(size);
    pb->ioFCBCrPs = SInt32(fork->mark);
    pb->ioFCBVRefNum = item.volume.vRefNum;
    pb->ioFCBClpSiz = 0;
    pb->ioFCBParID = SInt32(item.parentID);
    if (pb->ioNamePtr) {
        FSSpec spec;
        FSCatalogInfoReader::Spec(item, spec);
        std::memcpy(pb->ioNamePtr, spec.name, size_t(spec.name[0]) + 1);
    }
    return pb->ioResult = noErr;
}

OSErr PBResolveFileIDRefSync(HParmBlkPtr pb) {
    if (!pb) return paramErr;
    FIDParam& fid = pb->fidParam;
    // The comparison is signed, so negative IDs are turned away here, before the cast to UInt32
    // below would make large node IDs of them.
    if (fid.ioFileID <= SInt32(FSNodeRegistry::kRootID)) return fid.ioResult = fidNotFound;
    FSItem item;
    OSErr err = FSCatalog::ResolveID(FSCatalog::VolumeOrDefault(fid.ioVRefNum), UInt32(fid.ioFileID), item);
    // A missing item means that the ID leads nowhere, which has its own code in this call. Other
    // errors, such as nsvErr for a missing volume, pass through.
    if (err == fnfErr) err = fidNotFound;
    if (err) return fid.ioResult = err;
    // Files and folders draw their IDs from the same registry, so a valid ID may turn out to be a
    // folder's.
    if (item.st.IsDirectory()) return fid.ioResult = notAFileErr;
    fid.ioSrcDirID = SInt32(item.parentID);
    if (fid.ioNamePtr) {
        FSSpec spec;
        FSCatalogInfoReader::Spec(item, spec);
        std::memcpy(fid.ioNamePtr, spec.name, size_t(spec.name[0]) + 1);
    }
    return fid.ioResult = noErr;
}
