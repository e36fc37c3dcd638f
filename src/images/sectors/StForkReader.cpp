/*
 * Reads one fork in order: the constructor opens it, ReadSome reads from a mark that the object
 * keeps and moves on, and the destructor closes it.
 */
#include "src/images/sectors/StForkReader.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXFreeLevel.h"

StForkReader::StForkReader(const FSRef& file, bool resourceFork) {
    HFSUniStr255 name;
    resourceFork ? FSGetResourceForkName(&name) : FSGetDataForkName(&name);
    StXFreeLevel free;
    FailOSErr(FSOpenFork(&file, name.length, name.unicode, fsRdPerm, &fFork));
}

StForkReader::~StForkReader() {
    StXFreeLevel free;
    FSCloseFork(fFork);
}

Int64 StForkReader::GetLength() const {
    SInt64 length = 0;
    FailOSErr(FSGetForkSize(fFork, &length));
    return Int64(length);
}

void StForkReader::ReadSome(void* buffer, long count) {
    if (count < 0) LException::Throw(paramErr);
    if (count == 0) return;
    ByteCount actual = 0;
    OSErr err;
    {
        StXFreeLevel free;
        err = FSReadFork(fFork, fsFromStart, fMark, ByteCount(count), buffer, &actual);
    }
    // The mark moves on by the bytes that did arrive before the error is thrown: with 10 left and
    // 16 asked for, it moves 10 and then eofErr follows.
    fMark += SInt64(actual);
    FailOSErr(err);
}
