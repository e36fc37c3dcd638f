/*
 * Runs one of four checksums over a record that carries its own working state, so the record is
 * all a caller keeps between calls. Init picks the kind, the updates load the state, advance it
 * and store it back, and Finalize turns it into the value for the file. The order is Init,
 * updates, one Finalize.
 */
#include "src/images/checksums/UHDIChecksum.h"

#include "base/Endian.h"
#include "src/images/checksums/CCRC28Checksum.h"
#include "src/images/checksums/CCRC32Checksum.h"
#include "src/images/checksums/CDC42Checksum.h"
#include "src/images/checksums/CMD5Checksum.h"

#include <cstring>

namespace {

// The MD5 context lives in the value area from its 16th byte while the sum runs.
constexpr size_t kMD5ContextOffset = 16;
// A larger MD5_CTX would run past the value area, so the build stops instead.
static_assert(sizeof(MD5_CTX) <= sizeof(HDIChecksumStruct::data) - kMD5ContextOffset);

// Copied out rather than used in place, since the byte array need not be aligned for an MD5_CTX.
MD5_CTX LoadMD5(const HDIChecksumStruct& sum) {
    MD5_CTX context;
    std::memcpy(&context, sum.data + kMD5ContextOffset, sizeof context);
    return context;
}

void StoreMD5(HDIChecksumStruct& sum, const MD5_CTX& context) {
    std::memcpy(sum.data + kMD5ContextOffset, &context, sizeof context);
}

unsigned long Register(const HDIChecksumStruct& sum) {
    return ReadBE32(sum.data);
}

void SetRegister(HDIChecksumStruct& sum, unsigned long value) {
    WriteBE32(sum.data, UInt32(value));
}

} // namespace

void UHDIChecksum::Init(HDIChecksumStruct& sum, unsigned long kind) {
    sum = HDIChecksumStruct();
    switch (kind) {
    case kHDIChecksumCRC28:
    case kHDIChecksumCRC32:
        sum.type = UInt32(kind);
        sum.bitCount = 32;
        SetRegister(sum, 0xFFFFFFFF);
        break;
    // The DC42 sum starts at 0, which the cleared record already holds.
    case kHDIChecksumDC42:
        sum.type = UInt32(kind);
        sum.bitCount = 32;
        break;
    case kHDIChecksumMD5: {
        sum.type = UInt32(kind);
        sum.bitCount = 128;
        MD5_CTX context;
        MD5Init(&context);
        StoreMD5(sum, context);
        break;
    }
    default:
        break;
    }
}

void UHDIChecksum::Update(HDIChecksumStruct& sum, const void* bytes, unsigned long length) {
    if (length == 0) return;
    // Holds a register only for the three 32-bit kinds; the MD5 case ignores it and returns before
    // SetRegister.
    unsigned long value = Register(sum);
    switch (sum.type) {
    case kHDIChecksumCRC28:
        CCRC28Checksum::UpdateCRC28(value, bytes, long(length));
        break;
    case kHDIChecksumCRC32:
        CCRC32Checksum::UpdateCRC32(value, bytes, long(length));
        break;
    case kHDIChecksumDC42:
        CDC42Checksum::UpdateDC42(value, bytes, long(length));
        break;
    case kHDIChecksumMD5: {
        MD5_CTX context = LoadMD5(sum);
        MD5Update(&context, static_cast<const unsigned char*>(bytes), length);
        StoreMD5(sum, context);
        return;
    }
    default:
        return;
    }
    SetRegister(sum, value);
}

void UHDIChecksum::UpdateWithConstant(HDIChecksumStruct& sum, unsigned char byte, unsigned long count) {
    // An empty run leaves the record untouched.
    if (count == 0) return;
    unsigned long value = Register(sum);
    switch (sum.type) {
    case kHDIChecksumCRC28:
        CCRC28Checksum::UpdateCRC28WithConstant(value, byte, count);
        break;
    case kHDIChecksumCRC32:
        CCRC32Checksum::UpdateCRC32WithConstant(value, byte, count);
        break;
    case kHDIChecksumDC42:
        CDC42Checksum::UpdateDC42WithConstant(value, byte, count);
        break;
    case kHDIChecksumMD5: {
        MD5_CTX context = LoadMD5(sum);
        CMD5Checksum::UpdateMD5WithConstant(&context, byte, count);
        StoreMD5(sum, context);
        return;
    }
    default:
        return;
    }
    SetRegister(sum, value);
}

void UHDIChecksum::Finalize(HDIChecksumStruct& sum) {
    // CRC-28 and DC42 fall to the default, as their registers are already the stored value.
    switch (sum.type) {
    case kHDIChecksumCRC32:
        // A second Finalize would invert the value back, so it may run once only.
        SetRegister(sum, ~Register(sum) & 0xFFFFFFFF);
        break;
    case kHDIChecksumMD5: {
        MD5_CTX context = LoadMD5(sum);
        unsigned char digest[16];
        MD5Final(digest, &context);
        // Wipes the working context, so that the stored record holds the 16 digest bytes followed
        // by zeros.
        std::memset(sum.data, 0, sizeof sum.data);
        std::memcpy(sum.data, digest, sizeof digest);
        break;
    }
    default:
        break;
    }
}
