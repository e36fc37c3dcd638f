/*
 * Keeps a movable window of a file in memory. Unread bytes lie between mReadPos and mEnd, and
 * mFilePos is the file offset that belongs to mEnd, so every change to one of them must keep the
 * three in step. A caller requests bytes, looks at them through Deref and consumes them with
 * FlushData. Platform errors come back as negative numbers, which keeps them apart from counts and
 * positions.
 */
#include "src/audio/mp3/TMP3_FileStream.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr long kMemFullErr = -108;

}  // namespace

// A code of 0 or more is rethrown, since callers would take it for success.
template <typename F> long TMP3_FileStream::Guard(F&& call) {
    try {
        call();
        return 0;
    } catch (const LException& e) {
        if (e.GetErrorCode() >= 0)
            throw;
        return e.GetErrorCode();
    }
}

TMP3_FileStream::TMP3_FileStream(CBigFile* file, long bufferSize, long blockSize, long maxBlocks, bool flag)
    : mInitialSize(bufferSize), mBlockSize(std::max(1L, blockSize)), mMaxBlocks(std::max(1L, maxBlocks)),
      mFlag(flag), mFile(file) {
    // A failed allocation is tolerated: the size is then 0, and a later request that may grow
    // tries again from half the initial size.
    mBuffer = new (std::nothrow) UInt8[size_t(std::max(1L, bufferSize))];
    mBufferSize = mBuffer ? bufferSize : 0;
    Int64 length = 0;
    if (Guard([&] { length = mFile->GetLength(); }) == 0)
        mFileLength = long(length.Value());
    Guard([&] { mFile->SetMark(0); });
}

TMP3_FileStream::~TMP3_FileStream() {
    delete[] mBuffer;
}

void TMP3_FileStream::MoveUnreadToFront() {
    if (mReadPos == 0)
        return;
    std::memmove(mBuffer, mBuffer + mReadPos, size_t(mEnd - mReadPos));
    mEnd -= mReadPos;
    mReadPos = 0;
}

// Doubles until count fits: 32768 becomes 131072 for 100000 bytes. When memory runs out, the old
// buffer and its contents stay as they were.
bool TMP3_FileStream::Grow(long count) {
    long size = mBuffer ? mBufferSize : std::max(1L, mInitialSize / 2);
    while (size < count)
        size *= 2;
    UInt8* grown = new (std::nothrow) UInt8[size_t(size)];
    if (grown == nullptr)
        return false;
    if (mBuffer)
        std::memcpy(grown, mBuffer + mReadPos, size_t(mEnd - mReadPos));
    mEnd -= mReadPos;
    mReadPos = 0;
    delete[] mBuffer;
    mBuffer = grown;
    mBufferSize = size;
    return true;
}

long TMP3_FileStream::RequestData(long count, bool grow, bool exact) {
    long unread = mEnd - mReadPos;
    if (unread >= count)
        return count;
    if (unread == 0 || mBuffer == nullptr) {
        mReadPos = mEnd = 0;
        unread = 0;
    } else if (mReadPos * 100 / mBufferSize > 19 && unread * 100 / mBufferSize <= 30) {
        // Worth a move when little is left to copy: with 24576 of 32768 bytes consumed, moving the
        // last 8192 frees three quarters of the buffer.
        MoveUnreadToFront();
    }
    // Near the end of the file the request shrinks to what is there, so the result can be less
    // than asked for, down to 0.
    count = std::min(count, unread + (mFileLength - mFilePos));
    if (count > unread + (mBufferSize - mEnd)) {
        // Grows only when the whole buffer is too small; otherwise moving the unread bytes makes
        // enough room. Without grow, 40000 bytes from a 32768-byte buffer are cut to 32768.
        if (mBufferSize < count && grow) {
            if (!Grow(count))
                return kMemFullErr;
        } else {
            count = std::min(count, mBufferSize);
            if (mBuffer)
                MoveUnreadToFront();
        }
    }
    long n = count - unread;
    if (n <= 0)
        return count;
    if (!exact)
        n = BlockAlignedLength(n);
    long status = ReadIntoBuffer(n);
    return status < 0 ? status : count;
}

// With 4096-byte blocks, at most 8 per read, and an empty 32768-byte buffer, 100 bytes at offset
// 1000 become 3096, ending at 4096, and then widen to 31768, ending at 32768. A long enough file
// is assumed.
long TMP3_FileStream::BlockAlignedLength(long n) const {
    long wanted = ((mFilePos + n + mBlockSize - 1) / mBlockSize) * mBlockSize - mFilePos;
    long limit = std::min(mBufferSize - mEnd, mFileLength - mFilePos);
    if (wanted > limit)
        return limit;
    while (wanted < mMaxBlocks * mBlockSize && wanted + mBlockSize <= limit)
        wanted += mBlockSize;
    return wanted;
}

long TMP3_FileStream::ReadIntoBuffer(long n) {
    long status = Guard([&] {
        // The mark is set before every read because ReadUncached moves it on the same file.
        mFile->SetMark(mFilePos);
        mFile->ReadSome(mBuffer + mEnd, n);
    });
    if (status < 0)
        return status;
    mEnd += n;
    mFilePos += n;
    return 0;
}

long TMP3_FileStream::FlushData(long n) {
    if (n <= mEnd - mReadPos)
        mReadPos += n;
    else
        Seek(Tell() + n);
    return Tell();
}

// The offset is not compared with mEnd, so request enough bytes first.
void* TMP3_FileStream::Deref(long offset) const {
    if (mBuffer == nullptr || mEnd <= mReadPos)
        return nullptr;
    return mBuffer + mReadPos + offset;
}

char* TMP3_FileStream::DerefChars(long offset) const {
    return static_cast<char*>(Deref(offset));
}

unsigned char* TMP3_FileStream::DerefUChars(long offset) const {
    return static_cast<unsigned char*>(Deref(offset));
}

long TMP3_FileStream::Seek(long position) {
    position = std::clamp(position, 0L, mFileLength);
    // Staying in place keeps the buffer; any other target drops it, even one that is already
    // buffered.
    if (position == Tell())
        return position;
    long status = Guard([&] { mFile->SetMark(position); });
    if (status < 0)
        return status;
    mReadPos = mEnd = 0;
    mFilePos = position;
    return position;
}

long TMP3_FileStream::CutFromEOF(long count) {
    mFileLength = std::max(0L, mFileLength - std::max(0L, count));
    if (mFilePos > mFileLength) {
        // Buffered bytes past the new end go too. With a 1000-byte file read to its end and 200
        // bytes in the buffer, cutting 128 leaves 72 bytes and a file position of 872.
        mEnd = std::max(0L, mEnd - (mFilePos - mFileLength));
        mReadPos = std::min(mReadPos, mEnd);
        mFilePos = mFileLength;
    }
    return mFileLength;
}

long TMP3_FileStream::LimitBuffer(long size) {
    if (mBufferSize <= size || size <= 0)
        return mBufferSize;
    UInt8* smaller = new (std::nothrow) UInt8[size_t(size)];
    if (smaller == nullptr)
        return kMemFullErr;
    // With 5000 unread bytes and a new size of 4096, the file position steps back by 904.
    long kept = std::min(mEnd - mReadPos, size);
    std::memcpy(smaller, mBuffer + mReadPos, size_t(kept));
    // Unread bytes that no longer fit are read again later.
    mFilePos -= (mEnd - mReadPos) - kept;
    delete[] mBuffer;
    mBuffer = smaller;
    mBufferSize = size;
    mReadPos = 0;
    mEnd = kept;
    return mBufferSize;
}

long TMP3_FileStream::ReadUncached(void* out, long position, long count, bool) {
    if (position < 0 || count < 0)
        return -1;
    if (position >= mFileLength)
        return 0;
    // Bytes hidden by CutFromEOF stay out of reach here as well.
    long n = std::min(count, mFileLength - position);
    long status = Guard([&] {
        mFile->SetMark(position);
        mFile->ReadSome(out, n);
    });
    Guard([&] { mFile->SetMark(mFilePos); });
    return status < 0 ? status : n;
}
