/*
 * Presents an encrypted image file as a plain file with a logical length and mark of its own. On
 * disk, whole 4096-byte blocks come first and the header last, so opening looks for it at the end
 * and closing writes it after the final block. While fEncoding is set, reads and writes go through
 * the block cipher; while it is null, calls pass to CBigFile unchanged. Growing data overwrites
 * the old header, so Close must run after changes to put a new one in place.
 */
#include "src/images/formats/CEncryptedFile.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Blocks encrypted per write, which limits the temporary ciphertext buffer to 64 KB.
constexpr long kGroupBlocks = 16;
constexpr short kModeDecoding = 1;
constexpr short kModeRaw = 2;

// Rounds up to whole blocks: 0 gives 0, 4096 gives 1 and 5000 gives 2.
Int64 BlocksFor(Int64 length) {
    return (length + Int64(kCryptBlockSize - 1)) / Int64(kCryptBlockSize);
}

} // namespace

CEncryptedFile::CEncryptedFile(const TFSSpec& spec, const char* passPhrase) : CBigFile(spec, true) {
    if (passPhrase) {
        // A longer phrase is cut to leave one byte for the terminator, which the key derivation's
        // strlen relies on.
        size_t length = std::min(std::strlen(passPhrase), sizeof fPassPhrase - 1);
        std::memcpy(fPassPhrase, passPhrase, length);
        fHasPassPhrase = true;
    }
    fBlockBuffer = new (std::nothrow) UInt8[kCryptBlockSize];
    if (!fBlockBuffer) LException::Throw(kNilObjectErr);
}

CEncryptedFile::~CEncryptedFile() {
    // Close may throw while writing the header, and an exception must not leave a destructor.
    try {
        CEncryptedFile::Close();
    } catch (...) {
    }
    delete fEncoding;
    CSSM_ClearMemory(fPassPhrase, sizeof fPassPhrase);
    // The buffer can still hold plain text from the last partial block.
    if (fBlockBuffer) CSSM_ClearMemory(fBlockBuffer, kCryptBlockSize);
    delete[] fBlockBuffer;
}

bool CEncryptedFile::IsReadOnly() const {
    return fCryptPermission == fsRdPerm;
}

bool CEncryptedFile::IsOpenEncoded() {
    return fEncoding != nullptr;
}

bool CEncryptedFile::GetGuid(unsigned char* identifier) {
    if (!fEncoding) {
        // Callers without an encoding get a defined value, 16 zero bytes, along with false.
        std::memset(identifier, 0, 16);
        return false;
    }
    CryptHdr header;
    fEncoding->GetHeader(&header);
    std::memcpy(identifier, header.bytes + CryptHeader::kIdentifier, 16);
    return true;
}

void CEncryptedFile::OpenFork(signed char permission, bool raw) {
    CBigFile::OpenFork(permission, false);
    fCryptOpenMode = raw ? kModeRaw : kModeDecoding;
    // Must be set before OpenEncoding, which asks IsReadOnly whether it may start a new encrypted
    // file.
    fCryptPermission = permission;
    delete fEncoding;
    fEncoding = nullptr;
    fCryptMark = 0;
    fLogicalLength = 0;
    // Raw mode, or having no phrase, leaves fEncoding null, so the stored bytes are seen as they
    // are.
    if (!fHasPassPhrase || raw) return;
    try {
        OpenEncoding();
    } catch (...) {
        fCryptOpenMode = 0;
        CBigFile::Close();
        throw;
    }
    // Looking for the header may have moved the base mark, which ReadSome and WriteSome use when
    // the file is not encoded.
    CBigFile::SetMark(0);
}

// Decides by size and signature. A file that ends in a header is opened with its keys, and an
// empty writable one gets new keys. Others, such as a file without the signature, leave fEncoding
// null and are handled as plain.
void CEncryptedFile::OpenEncoding() {
    const Int64 baseLength = CBigFile::GetLength();
    if (baseLength >= Int64(kCryptHeaderSize)) {
        CryptHdr header;
        CBigFile::Read(header.bytes, kCryptHeaderSize, baseLength - Int64(kCryptHeaderSize));
        const UInt8* h = header.bytes;
        if (ReadBE32(h + CryptHeader::kSignature1) != 'cdsa' || ReadBE32(h + CryptHeader::kSignature2) != 'encr')
            return;
        // A stored value with the top bit set turns negative here, which the check below rejects
        // along with lengths greater than the space before the header.
        const Int64 dataLength = Int64(ReadBE64(h + CryptHeader::kDataLength));
        if (ReadBE32(h + CryptHeader::kVersion) != 1 || dataLength < Int64(0) ||
            dataLength > baseLength - Int64(kCryptHeaderSize))
            LException::Throw(paramErr);
        fEncoding = CEncryptedEncoding::CreateFromHeader(fPassPhrase, &header);
        if (!fEncoding) LException::Throw(kNilObjectErr);
        fLogicalLength = dataLength;
    } else if (baseLength == Int64(0) && !IsReadOnly()) {
        // Nothing is written yet; the header reaches the file when it is closed.
        fEncoding = CEncryptedEncoding::Create(fPassPhrase);
        if (!fEncoding) LException::Throw(kNilObjectErr);
    }
}

void CEncryptedFile::WriteHeader() {
    CryptHdr header;
    fEncoding->GetHeader(&header);
    // Set in the local copy. The field at 1256 lies beyond the 1000 bytes under the header MAC, so
    // that MAC stays valid.
    WriteBE64(header.bytes + CryptHeader::kDataLength, UInt64(fLogicalLength.Value()));
    // A logical length of 5000 takes two blocks, so the header goes to 8192 and the file ends at
    // 9468.
    const Int64 at = BlocksFor(fLogicalLength) * Int64(kCryptBlockSize);
    CBigFile::Write(header.bytes, kCryptHeaderSize, at);
    // A file that shrank keeps its header at the end, where it is looked for.
    if (CBigFile::GetLength() > at + Int64(kCryptHeaderSize)) CBigFile::SetLength(at + Int64(kCryptHeaderSize));
}

void CEncryptedFile::Close() {
    if (fEncoding) {
        try {
            // The header goes out while the base file is still open; read-only files keep the one
            // they have.
            if (!IsReadOnly() && CBigFile::IsOpen()) WriteHeader();
        } catch (...) {
            // A failed header write still drops the keys and closes the base file before the error
            // is passed on.
            delete fEncoding;
            fEncoding = nullptr;
            fCryptOpenMode = 0;
            CBigFile::Close();
            throw;
        }
        delete fEncoding;
        fEncoding = nullptr;
    }
    fCryptOpenMode = 0;
    CBigFile::Close();
}

Int64 CEncryptedFile::GetLength() {
    return fEncoding ? fLogicalLength : CBigFile::GetLength();
}

void CEncryptedFile::SetLength(Int64 length) {
    if (!fEncoding) return CBigFile::SetLength(length);
    if (IsReadOnly() || length < Int64(0)) LException::Throw(paramErr);
    const Int64 oldBlocks = BlocksFor(fLogicalLength), newBlocks = BlocksFor(length);
    // Growth is stored as encrypted zero blocks, so later reads find blocks they can decrypt. From
    // 5000 to 20000 the block count goes from 2 to 5, and blocks 2, 3 and 4 are written.
    if (newBlocks > oldBlocks) {
        std::vector<UInt8> zeros(size_t(kCryptBlockSize) * kGroupBlocks, 0);
        for (Int64 block = oldBlocks; block < newBlocks;) {
            long count = long(std::min(Int64(kGroupBlocks), newBlocks - block).Value());
            WriteBlocks(block, count, zeros.data());
            block += Int64(count);
        }
    }
    // Shrinking changes just this number; WriteHeader trims the base file on closing.
    fLogicalLength = length;
    if (fCryptMark > length) fCryptMark = length;
}

Int64 CEncryptedFile::GetMark() {
    return fEncoding ? fCryptMark : CBigFile::GetMark();
}

void CEncryptedFile::SetMark(Int64 mark) {
    if (!fEncoding) return CBigFile::SetMark(mark);
    if (mark < Int64(0) || mark > fLogicalLength) LException::Throw(paramErr);
    fCryptMark = mark;
}

void CEncryptedFile::Allocate(Int64 length) {
    if (!fEncoding) return CBigFile::Allocate(length);
    // No space is reserved for an encoded file; its blocks come into being through writes and
    // SetLength.
    if (IsReadOnly()) LException::Throw(paramErr);
}

void CEncryptedFile::Read(void* buffer, long count, Int64 offset) {
    if (fEncoding)
        ReadEncrypted(buffer, count, offset);
    else
        CBigFile::Read(buffer, count, offset);
}

void CEncryptedFile::Write(void* buffer, long count, Int64 offset) {
    if (!fEncoding) return CBigFile::Write(buffer, count, offset);
    if (IsReadOnly()) LException::Throw(paramErr);
    WriteEncrypted(buffer, count, offset);
}

void CEncryptedFile::ReadSome(void* buffer, long count) {
    Read(buffer, count, GetMark());
}

void CEncryptedFile::WriteSome(void* buffer, long count) {
    Write(buffer, count, GetMark());
}

void CEncryptedFile::ReadBlock(Int64 block, UInt8* into) {
    CBigFile::Read(into, kCryptBlockSize, block * Int64(kCryptBlockSize));
    fEncoding->Decrypt(long(block.Value()), 1, into);
}

void CEncryptedFile::WriteBlocks(Int64 firstBlock, long count, const UInt8* plain) {
    // Encrypts into a separate buffer so the caller's plain text stays unchanged.
    std::vector<UInt8> sealed(size_t(kCryptBlockSize) * size_t(count));
    fEncoding->Encrypt(long(firstBlock.Value()), count, plain, sealed.data());
    CBigFile::Write(sealed.data(), long(sealed.size()), firstBlock * Int64(kCryptBlockSize));
}

// Works in three parts: the rest of a partial first block, whole blocks, then the start of a last
// one. Reading 10000 bytes at 5000 takes 3192 from block 1, all 4096 of block 2 and 2712 from
// block 3, leaving the mark at 15000.
void CEncryptedFile::ReadEncrypted(void* buffer, long count, Int64 position) {
    if (count < 0 || position < Int64(0) || position + Int64(count) > fLogicalLength) LException::Throw(paramErr);
    auto* out = static_cast<UInt8*>(buffer);
    fCryptMark = position;
    long remaining = count;
    const long inBlock = long((fCryptMark % Int64(kCryptBlockSize)).Value());
    if (inBlock != 0 && remaining > 0) {
        ReadBlock(fCryptMark / Int64(kCryptBlockSize), fBlockBuffer);
        long n = std::min(remaining, kCryptBlockSize - inBlock);
        std::memcpy(out, fBlockBuffer + inBlock, size_t(n));
        out += n, remaining -= n, fCryptMark += Int64(n);
    }
    // The mark is block-aligned here if anything remains. Whole blocks are read into the caller's
    // buffer and decrypted there, without passing through fBlockBuffer.
    if (long whole = remaining / kCryptBlockSize) {
        const Int64 block = fCryptMark / Int64(kCryptBlockSize);
        CBigFile::Read(out, whole * kCryptBlockSize, block * Int64(kCryptBlockSize));
        fEncoding->Decrypt(long(block.Value()), whole, out);
        out += whole * kCryptBlockSize, remaining -= whole * kCryptBlockSize;
        fCryptMark += Int64(whole * kCryptBlockSize);
    }
    if (remaining > 0) {
        ReadBlock(fCryptMark / Int64(kCryptBlockSize), fBlockBuffer);
        std::memcpy(out, fBlockBuffer, size_t(remaining));
        fCryptMark += Int64(remaining);
    }
}

void CEncryptedFile::WriteEncrypted(void* buffer, long count, Int64 position) {
    // A write may start at the logical end but not beyond it, so no unwritten gap can arise.
    if (count < 0 || position < Int64(0) || position > fLogicalLength) LException::Throw(paramErr);
    const auto* in = static_cast<const UInt8*>(buffer);
    fCryptMark = position;
    long remaining = count;
    const long inBlock = long((fCryptMark % Int64(kCryptBlockSize)).Value());
    if (inBlock != 0 && remaining > 0) {
        const Int64 block = fCryptMark / Int64(kCryptBlockSize);
        // The block must be decrypted first to keep the bytes around the new ones. It exists,
        // because a position inside a block is at most the logical length.
        ReadBlock(block, fBlockBuffer);
        long n = std::min(remaining, kCryptBlockSize - inBlock);
        std::memcpy(fBlockBuffer + inBlock, in, size_t(n));
        WriteBlocks(block, 1, fBlockBuffer);
        in += n, remaining -= n, fCryptMark += Int64(n);
    }
    while (remaining >= kCryptBlockSize) {
        long group = std::min(remaining / kCryptBlockSize, kGroupBlocks);
        WriteBlocks(fCryptMark / Int64(kCryptBlockSize), group, in);
        in += group * kCryptBlockSize, remaining -= group * kCryptBlockSize;
        fCryptMark += Int64(group * kCryptBlockSize);
    }
    if (remaining > 0) {
        const Int64 block = fCryptMark / Int64(kCryptBlockSize);
        // A block that starts at or after the logical end holds no data yet, and its place on disk
        // may be the old header or past the end of the file. It starts as zeros instead.
        if (block * Int64(kCryptBlockSize) < fLogicalLength)
            ReadBlock(block, fBlockBuffer);
        else
            std::memset(fBlockBuffer, 0, kCryptBlockSize);
        std::memcpy(fBlockBuffer, in, size_t(remaining));
        WriteBlocks(block, 1, fBlockBuffer);
        fCryptMark += Int64(remaining);
    }
    // Done last, because the test above needs the old length. A write within the existing data
    // leaves it unchanged.
    if (fCryptMark > fLogicalLength) fLogicalLength = fCryptMark;
}
