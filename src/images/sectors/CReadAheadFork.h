// One fork as it was made ready ahead of its turn: open, and when it is small
// read whole and closed again. Reading gives what a plain read of the fork
// from its start would give, errors included, at the same place.
#pragma once

#include "base/MacTypes.h"
#include "files/Files.h"
#include "src/foundation/core/Int64.h"
#include "src/images/sectors/UChangedFiles.h"

#include <vector>

class CReadAheadFork {
public:
    CReadAheadFork() = default;
    ~CReadAheadFork();
    CReadAheadFork(const CReadAheadFork&) = delete;
    CReadAheadFork& operator=(const CReadAheadFork&) = delete;

    // Opens the fork of spec, of which wanted bytes will be read (0: the
    // whole fork), and reads it when that is at most smallFork bytes. A
    // failure is kept, to be thrown when the bytes before it have been taken.
    void Open(const FSSpec& spec, bool resourceFork, Int64 wanted, long smallFork);

    // The fork as it stood just before it was opened: a change after that,
    // while it waited for its turn, shows against the state after its copy.
    const UChangedFiles::ForkState& Before() const { return fBefore; }
    // False when the fork could not be opened (or sized).
    bool Opened() const { return fOpenErr == noErr; }
    // The fork's length; throws the error of the open.
    Int64 GetLength() const;
    // The next count bytes; eofErr when the fork ends before them.
    void ReadSome(void* buffer, long count);

private:
    void OpenDataFork(const FSSpec& spec);
    void OpenResourceFork(const FSSpec& spec);

    std::vector<char> fFirst; // a small fork, whole
    size_t fMark = 0; // bytes taken
    OSErr fOpenErr = noErr; // the fork could not be opened or sized
    OSErr fReadErr = noErr; // met after the bytes read
    Int64 fLength;
    FSIORefNum fFork = 0; // open unless it was read whole
    UChangedFiles::ForkState fBefore;
};
