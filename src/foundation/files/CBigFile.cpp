/*
 * Reads and writes one fork through a set of platform primitives picked when the fork is opened.
 * OpenFork stores the primitives and the fork number together, and Close clears both, so a
 * positive fFork is what marks the object as open. Read and Write take explicit offsets and leave
 * the mark after the transferred bytes; ReadSome and WriteSome feed that mark back in. A write
 * sets fDirty, which makes Close flush the volume.
 */
#include "src/foundation/files/CBigFile.h"

#include "base/Gestalt.h"
#include "src/foundation/files/CFileIOPrimitives.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXFreeLevel.h"

#include <cstddef>

CBigFile::CBigFile(bool useCache, bool resolveAlias) : fUseCache(useCache) {
    fResolveAlias = resolveAlias;
}

CBigFile::CBigFile(const TFSSpec& spec, bool resolveAlias) {
    // Set before Specify, which reads the flag to decide whether to follow an alias.
    fResolveAlias = resolveAlias;
    Specify(spec);
}

CBigFile::~CBigFile() {
    // An exception must not leave a destructor, so a failed close is swallowed here. Callers that
    // need the error call Close themselves first.
    try {
        CBigFile::Close();
    } catch (...) {
    }
}

void CBigFile::RequireOpen() {
    if (fFork <= 0 || !fPrimitives) LException::Throw(rfNumErr);
}

void CBigFile::Open(signed char permission) {
    OpenFork(permission, false);
}

void CBigFile::OpenResFork(signed char permission) {
    OpenFork(permission, true);
}

void CBigFile::OpenFork(signed char permission, bool resourceFork) {
    if (IsOpen()) Close();
    fPrimitives = CFileIOPrimitives::GetFileIOPrimitives(fFile);
    try {
        fFork = fPrimitives->OpenFile(fFile, permission, resourceFork);
    } catch (...) {
        // A failed open leaves the object closed, so IsOpen answers false and a later Close does
        // nothing.
        fPrimitives = nullptr;
        fFork = 0;
        throw;
    }
    fMark = 0;
    fDirty = false;
}

void CBigFile::Close() {
    if (fFork <= 0) return;
    short fork = fFork;
    // Both fields are cleared before the platform call, which may throw. The fork number is then
    // never closed twice, not even by the destructor after a failed Close.
    fFork = 0;
    CFileIOPrimitives* primitives = fPrimitives;
    fPrimitives = nullptr;
    primitives->CloseFile(fork);
    // The flush follows the close so that it covers what closing the fork wrote. fDirty itself
    // stays set until the next OpenFork.
    if (fDirty) FlushVolume(fFile.GetVolume());
}

bool CBigFile::IsOpen() {
    return fFork > 0;
}

void CBigFile::SetLength(Int64 length) {
    RequireOpen();
    fPrimitives->SetEOF(fFork, length);
}

Int64 CBigFile::GetLength() {
    RequireOpen();
    return fPrimitives->GetEOF(fFork);
}

void CBigFile::SetMark(Int64 mark) {
    // The mark is only a number kept here; no range check is made and the platform's own file
    // position is not touched.
    fMark = mark;
}

Int64 CBigFile::GetMark() {
    return fMark;
}

void CBigFile::Allocate(Int64 length) {
    RequireOpen();
    fPrimitives->Allocate(fFork, length);
}

bool CBigFile::IsDirty() {
    return fDirty;
}

unsigned char CBigFile::SetUseCache(unsigned char useCache) {
    unsigned char previous = fUseCache;
    fUseCache = useCache != 0;
    return previous;
}

void CBigFile::Read(void* buffer, long count, Int64 offset) {
    RequireOpen();
    fPrimitives->DoFileIO(fFork, buffer, count, offset, false, fUseCache);
    // Reached only when the transfer succeeded; after a throw the mark keeps its old value.
    // Reading 512 bytes at offset 1024 leaves it at 1536.
    fMark = offset + Int64(count);
}

void CBigFile::Write(void* buffer, long count, Int64 offset) {
    RequireOpen();
    fPrimitives->DoFileIO(fFork, buffer, count, offset, true, fUseCache);
    fMark = offset + Int64(count);
    fDirty = true;
}

void CBigFile::ReadSome(void* buffer, long count) {
    Read(buffer, count, fMark);
}

void CBigFile::WriteSome(void* buffer, long count) {
    Write(buffer, count, fMark);
}

OSErr CBigFile::ReserveBandwidth(unsigned long bytesPerSecond, unsigned char exclusive) {
    // With no fork open there are no primitives to ask, and the answer is noErr rather than an
    // error.
    return fPrimitives ? fPrimitives->ReserveBandwidth(fFork, bytesPerSecond, exclusive) : noErr;
}

OSErr CBigFile::ClearBandwidthReservation() {
    return fPrimitives ? fPrimitives->ClearBandwidthReservation(fFork) : noErr;
}

OSErr CBigFile::UpdateFileInfo() {
    if (fFork <= 0) return noErr;
    try {
        if (SystemSupportsHFSPlusAPI()) {
            FSRef ref;
            if (OSErr err = FSGetForkCBInfo(fFork, 0, nullptr, nullptr, nullptr, &ref, nullptr)) return err;
            // fFile is replaced only after the lookup succeeded, so an error leaves the old name
            // in place.
            fFile = TFSSpec(ref);
            return noErr;
        }
        Str63 name;
        FCBPBRec pb{};
        pb.ioRefNum = fFork;
        pb.ioNamePtr = name;
        if (OSErr err = PBGetFCBInfoSync(&pb)) return err;
        fFile = TFSSpec(pb.ioFCBVRefNum, (unsigned long)pb.ioFCBParID, TCFString(name));
        return noErr;
    } catch (const LException& e) {
        // Building a TFSSpec may throw; the caller expects a status, so the exception is turned
        // back into its code.
        return OSErr(e.GetErrorCode());
    }
}

bool CBigFile::SystemSupportsHFSPlusAPI() {
    // Gestalt is asked once, on the first call, and the answer is kept for the life of the
    // program. The gestalt constant is a bit number, hence the shift.
    static const bool sSupported = [] {
        SInt32 attributes = 0;
        return Gestalt(gestaltFSAttr, &attributes) == noErr &&
               (attributes & (1 << gestaltHasHFSPlusAPIs)) != 0;
    }();
    return sSupported;
}

OSErr CBigFile::FlushVolume(short volume) {
    ParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = volume;
    // Other threads can run while this one waits for the disk.
    StXFreeLevel free;
    return PBFlushVolSync(&pb);
}

bool CBigFile::VolumeSupportsBigFiles(short volume) {
    if (!SystemSupportsHFSPlusAPI()) return false;
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec pb{};
    pb.ioParam.ioVRefNum = volume;
    pb.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    pb.ioParam.ioReqCount = sizeof parms;
    if (PBHGetVolParmsSync(&pb) != noErr) return false;
    // The extended attributes must have been filled in (the 24 bytes of the
    // original record; further along in this one).
    if (pb.ioParam.ioActCount <
        SInt32(offsetof(GetVolParmsInfoBuffer, vMExtendedAttributes) + sizeof(SInt32)))
        return false;
    SInt32 required = (1 << bSupportsHFSPlusAPIs) | (1 << bSupports2TBFiles);
    // Both bits must be set: with just one of them the masked value is nonzero but differs from
    // required.
    return (parms.vMExtendedAttributes & required) == required;
}
