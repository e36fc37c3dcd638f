/*
 * Carries out the file primitives with the HFS Plus fork calls, passing lengths and offsets at
 * their full 64 bits. OpenFile finds the file by FSRef and the fork by its name; the other methods
 * need only the reference number it returns. Each call gets a fresh zeroed block and runs at the
 * free level, and FailOSErr throws on a bad status.
 */
#include "src/foundation/files/CHFSPlusFileIOPrimitives.h"

#include "base/Gestalt.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXFreeLevel.h"

CHFSPlusFileIOPrimitives CHFSPlusFileIOPrimitives::cHFSPlusFileIOPrimitives;

namespace {

// The fork names, asked once.
const HFSUniStr255& ForkName(bool resourceFork) {
    // Function statics are filled on the first call and then stay put, so OpenFile can hand the
    // platform a pointer into them.
    static const HFSUniStr255 sData = [] {
        HFSUniStr255 name;
        FSGetDataForkName(&name);
        return name;
    }();
    static const HFSUniStr255 sResource = [] {
        HFSUniStr255 name;
        FSGetResourceForkName(&name);
        return name;
    }();
    return resourceFork ? sResource : sData;
}

bool RunningOnMacOSX() {
    SInt32 version = 0;
    // The version is binary-coded decimal: 0x0922 is 9.2.2 and 0x1000 is 10.0, so the comparison
    // separates the two system families.
    return Gestalt(gestaltSystemVersion, &version) == noErr && version >= 0x1000;
}

FSForkIOParam Block(short fork) {
    FSForkIOParam pb{};
    pb.forkRefNum = fork;
    return pb;
}

} // namespace

void CHFSPlusFileIOPrimitives::SetEOF(short fork, Int64 length) {
    FSForkIOParam pb = Block(fork);
    // Measured from the start of the fork, the offset is the new length itself.
    pb.positionMode = fsFromStart;
    pb.positionOffset = length.Value();
    StXFreeLevel free;
    FailOSErr(PBSetForkSizeSync(&pb));
}

Int64 CHFSPlusFileIOPrimitives::GetEOF(short fork) {
    FSForkIOParam pb = Block(fork);
    StXFreeLevel free;
    FailOSErr(PBGetForkSizeSync(&pb));
    return Int64(pb.positionOffset);
}

void CHFSPlusFileIOPrimitives::Allocate(short fork, Int64 length) {
    // On systems before Mac OS X the room is obtained by setting the fork's length instead of by
    // the allocation call.
    if (!RunningOnMacOSX()) {
        SetEOF(fork, length);
        return;
    }
    FSForkIOParam pb = Block(fork);
    // Without this flag a nearly full disk could grant only part of the room and still report
    // success.
    pb.allocationFlags = kFSAllocAllOrNothingMask;
    pb.positionMode = fsFromStart;
    pb.positionOffset = 0;
    pb.allocationAmount = UInt64(length.Value());
    StXFreeLevel free;
    FailOSErr(PBAllocateForkSync(&pb));
}

short CHFSPlusFileIOPrimitives::OpenFile(const TFSSpec& spec, signed char permission, bool resourceFork) {
    // This comes before the free level is entered and may throw for a file that cannot be found.
    FSRef ref = spec.GetFSRef();
    const HFSUniStr255& name = ForkName(resourceFork);
    FSForkIOParam pb{};
    // The block holds pointers to ref and to the static name; both outlive the synchronous call.
    pb.ref = &ref;
    pb.forkNameLength = name.length;
    pb.forkName = name.unicode;
    pb.permissions = permission;
    // The level lasts to the end of the function, whether it returns or throws.
    StXFreeLevel free;
    FailOSErr(PBOpenForkSync(&pb));
    return pb.forkRefNum;
}

void CHFSPlusFileIOPrimitives::CloseFile(short fork) {
    FSForkIOParam pb = Block(fork);
    StXFreeLevel free;
    FailOSErr(PBCloseForkSync(&pb));
}

void CHFSPlusFileIOPrimitives::DoFileIO(short fork, void* buffer, long count, Int64 offset,
                                        unsigned char write, unsigned char useCache) {
    if (count < 0) LException::Throw(paramErr);
    // An empty transfer never reaches the platform, so it succeeds even with a bad fork number or
    // buffer.
    if (count == 0) return;
    FSForkIOParam pb = Block(fork);
    pb.buffer = static_cast<Ptr>(buffer);
    pb.requestCount = UInt32(count);
    // Offsets are absolute, so the result does not depend on where an earlier transfer left the
    // fork's position.
    pb.positionMode = UInt16(fsFromStart | (useCache ? 0 : noCacheMask));
    pb.positionOffset = offset.Value();
    StXFreeLevel free;
    FailOSErr(write ? PBWriteForkSync(&pb) : PBReadForkSync(&pb));
}
