/*
 * Carries out the file primitives with classic parameter blocks. Each method fills a zeroed block,
 * enters the free level for the platform call, and turns a bad status into an exception through
 * FailOSErr. Nothing is kept between calls, so one static object serves any number of open forks.
 */
#include "src/foundation/files/CHFSFileIOPrimitives.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXFreeLevel.h"

#include <cstdint>

CHFSFileIOPrimitives CHFSFileIOPrimitives::cHFSFileIOPrimitives;

namespace {

ParamBlockRec Block(short fork) {
    // Zeroing clears the fields a caller does not set, such as the completion routine and the
    // volume number.
    ParamBlockRec pb{};
    pb.ioParam.ioRefNum = fork;
    return pb;
}

} // namespace

void CHFSFileIOPrimitives::SetEOF(short fork, Int64 length) {
    ParamBlockRec pb = Block(fork);
    // The classic call takes the new length in the pointer field ioMisc, so the number is widened
    // to pointer size and cast.
    pb.ioParam.ioMisc = reinterpret_cast<Ptr>(uintptr_t(length.Lo32()));
    StXFreeLevel free;
    FailOSErr(PBSetEOFSync(&pb));
}

Int64 CHFSFileIOPrimitives::GetEOF(short fork) {
    ParamBlockRec pb = Block(fork);
    StXFreeLevel free;
    FailOSErr(PBGetEOFSync(&pb));
    // Going through SInt32 extends the sign: 0x80000000 comes back as -2147483648.
    return Int64(SInt32(reinterpret_cast<intptr_t>(pb.ioParam.ioMisc)));
}

void CHFSFileIOPrimitives::Allocate(short fork, Int64 length) {
    SetEOF(fork, length);
}

short CHFSFileIOPrimitives::OpenFile(const TFSSpec& spec, signed char permission, bool resourceFork) {
    FSSpec classic = spec.GetFSSpec();
    HParamBlockRec pb{};
    // The block only points to the name, so classic must live until the open call returns.
    pb.ioParam.ioNamePtr = classic.name;
    pb.ioParam.ioVRefNum = classic.vRefNum;
    pb.ioParam.ioPermssn = permission;
    pb.fileParam.ioDirID = classic.parID;
    StXFreeLevel free;
    FailOSErr(resourceFork ? PBHOpenRFSync(&pb) : PBHOpenDFSync(&pb));
    return pb.ioParam.ioRefNum;
}

void CHFSFileIOPrimitives::CloseFile(short fork) {
    ParamBlockRec pb = Block(fork);
    StXFreeLevel free;
    FailOSErr(PBCloseSync(&pb));
}

void CHFSFileIOPrimitives::DoFileIO(short fork, void* buffer, long count, Int64 offset, unsigned char write,
                                    unsigned char useCache) {
    if (count < 0) LException::Throw(paramErr);
    if (count == 0) return;
    ParamBlockRec pb = Block(fork);
    pb.ioParam.ioBuffer = static_cast<Ptr>(buffer);
    pb.ioParam.ioReqCount = SInt32(count);
    // The cache bit is added to the positioning mode, in the same field.
    pb.ioParam.ioPosMode = short(fsFromStart | (useCache ? 0 : noCacheMask));
    pb.ioParam.ioPosOffset = SInt32(offset.Lo32());
    StXFreeLevel free;
    // A read that meets the end of the fork before count bytes reports eofErr, which is thrown
    // like other errors.
    FailOSErr(write ? PBWriteSync(&pb) : PBReadSync(&pb));
}
