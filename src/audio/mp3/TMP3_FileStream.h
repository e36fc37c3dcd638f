// The read window of the MP3 reader: a heap buffer over a file that makes a
// requested number of bytes available at the read position, reads in pieces
// aligned to a block size, grows for large items (a tag, a sync search), can
// shrink again, can hide a trailer at the file's end and can read a piece of
// the file without disturbing the buffer. Offsets are 32-bit: the reader
// refuses files of 2 GiB or more before it makes a window.
#pragma once

#include "base/MacTypes.h"

class CBigFile;

class TMP3_FileStream {
public:
    // The file must be open; the window does not own it.
    TMP3_FileStream(CBigFile* file, long bufferSize, long blockSize, long maxBlocks, bool flag);
    virtual ~TMP3_FileStream();
    TMP3_FileStream(const TMP3_FileStream&) = delete;
    TMP3_FileStream& operator=(const TMP3_FileStream&) = delete;

    virtual bool IsBufferAllocated() const { return mBuffer != nullptr; }
    virtual long CurrentInBuffer() const { return mEnd - mReadPos; }
    virtual long GetBufferSize() const { return mBufferSize; }
    virtual long LeftTillEOF() const { return mFileLength - Tell(); }
    // Bytes available from the read position (at most count) or a negative
    // code. grow lets the buffer grow to hold count; exact reads no more than
    // asked for.
    virtual long RequestData(long count, bool grow, bool exact);
    // Consumes n bytes; the new Tell.
    virtual long FlushData(long n);
    // The byte offset bytes past the read position; null when nothing
    // unread is buffered. Valid until the next call that changes the buffer.
    virtual void* Deref(long offset) const;
    virtual char* DerefChars(long offset) const;
    virtual unsigned char* DerefUChars(long offset) const;
    virtual long GetFileLength() const { return mFileLength; }
    virtual long Tell() const { return mFilePos - mEnd + mReadPos; }
    // The position (clamped to the file) or a negative code.
    virtual long Seek(long position);
    // Hides count bytes at the end; the new file length.
    virtual long CutFromEOF(long count);
    // The buffer size, or -108.
    virtual long LimitBuffer(long size);
    // Bytes read, 0 at or past the end, -1 for negative arguments, or a
    // negative platform code. The buffer and Tell stay as they are.
    virtual long ReadUncached(void* out, long position, long count, bool flag);
    virtual CBigFile* GetFile() const { return mFile; }

private:
    bool Grow(long count);
    void MoveUnreadToFront();
    // n rounded so the read ends on a block boundary, then widened by whole
    // blocks up to the most one read may take.
    long BlockAlignedLength(long n) const;
    // 0 or a negative platform code; positions move only on success.
    long ReadIntoBuffer(long n);
    // A platform error as its negative code; positive codes go on.
    template <typename F> static long Guard(F&& call);

    UInt8* mBuffer = nullptr;
    long mBufferSize = 0;
    long mReadPos = 0;
    long mEnd = 0;
    long mFilePos = 0;
    long mFileLength = 0;
    long mInitialSize;
    long mBlockSize;
    long mMaxBlocks;
    bool mFlag;
    CBigFile* mFile;
};
