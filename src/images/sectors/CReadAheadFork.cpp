#include "src/images/sectors/CReadAheadFork.h"

#include "files/Files.h"
#include "files/catalog/FSTreePass.h"
#include "files/forks/FSDataForkOpening.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXFreeLevel.h"

#include <algorithm>
#include <cstring>

CReadAheadFork::~CReadAheadFork() {
    if (fFork) FSCloseFork(fFork);
}

// The data fork's state is that of the file opened, taken from the open
// file itself.
void CReadAheadFork::OpenDataFork(const FSSpec& spec) {
    fOpenErr = FSpOpenDF(&spec, fsRdPerm, &fFork);
    FSRef ref;
    if (!fOpenErr) fOpenErr = FSGetForkCBInfo(fFork, 0, nullptr, nullptr, nullptr, &ref, nullptr);
    if (!fOpenErr) fBefore = UChangedFiles::StateOf(ref, false);
}

void CReadAheadFork::OpenResourceFork(const FSSpec& spec) {
    FSRef ref;
    HFSUniStr255 name;
    FSGetResourceForkName(&name);
    fOpenErr = FSpMakeFSRef(&spec, &ref);
    if (!fOpenErr) fBefore = UChangedFiles::StateOf(ref, true);
    if (!fOpenErr) fOpenErr = FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &fFork);
}

void CReadAheadFork::Open(const FSSpec& spec, bool resourceFork, Int64 wanted, long smallFork) {
    if (wanted < Int64(0)) {
        fOpenErr = paramErr;
        return;
    }
    {
        // One look at the file serves the lookup, the state and the open.
        FSTreePass look(FSTreePass::kItemsOnly);
        resourceFork ? OpenResourceFork(spec) : OpenDataFork(spec);
    }
    SInt64 size = 0;
    if (!fOpenErr && wanted == Int64(0)) fOpenErr = FSGetForkSize(fFork, &size);
    if (fOpenErr) return;
    fLength = wanted == Int64(0) ? Int64(size) : wanted;
    // A bigger fork is read straight into the copy's buffer when its turn comes.
    if (fLength > Int64(smallFork)) return;
    fFirst.resize(size_t(fLength.Value()));
    ByteCount actual = 0;
    fReadErr = FSReadFork(fFork, fsFromStart, 0, ByteCount(fFirst.size()), fFirst.data(), &actual);
    fFirst.resize(size_t(actual));
    // Nothing more will be read: the descriptor goes back at once.
    FSCloseFork(fFork);
    fFork = 0;
}

Int64 CReadAheadFork::GetLength() const {
    FailOSErr(fOpenErr);
    return fLength;
}

void CReadAheadFork::ReadSome(void* buffer, long count) {
    FailOSErr(fOpenErr);
    if (count < 0) LException::Throw(paramErr);
    size_t held = fMark < fFirst.size() ? std::min(fFirst.size() - fMark, size_t(count)) : 0;
    if (held) std::memcpy(buffer, fFirst.data() + fMark, held);
    fMark += held;
    count -= long(held);
    if (count == 0) return;
    FailOSErr(fReadErr);
    // The whole fork was read ahead: a plain read would meet its end here.
    if (!fFork) LException::Throw(eofErr);
    ByteCount actual = 0;
    OSErr err;
    {
        StXFreeLevel free;
        err = FSReadFork(fFork, fsFromStart, SInt64(fMark), ByteCount(count), static_cast<char*>(buffer) + held,
                         &actual);
    }
    fMark += actual;
    FailOSErr(err);
}
