/*
 * Turns blocks into bytes for the virtual ChecksumBytes and counts them; bytes fed to
 * ChecksumBytes directly are not counted.
 */
#include "src/images/checksums/CChecksum.h"

#include <cstdio>
#include <cstring>

CChecksum::CChecksum(unsigned short bytesPerBlock) : fBytesPerBlock(bytesPerBlock) {}

CChecksum::~CChecksum() = default;

void CChecksum::ChecksumBlocks(char* data, unsigned long blocks) {
    ChecksumBytes(data, blocks * fBytesPerBlock);
    fBlockCount += blocks;
}

void CChecksum::ChecksumBytes(char*, unsigned long) {}

unsigned long CChecksum::GetBlockCount() {
    return fBlockCount;
}

unsigned long CChecksum::GetChecksum() {
    return fChecksum;
}

unsigned char* CChecksum::GetChecksumString(unsigned char* text) {
    char line[32];
    // A 64-bit count has at most 20 digits, so with the dash and 8 hex digits the text is 29
    // characters at most and fits.
    int length = std::snprintf(line, sizeof line, "%lu-%.8lX", GetBlockCount(), GetChecksum() & 0xFFFFFFFFUL);
    text[0] = UInt8(length);
    std::memcpy(text + 1, line, size_t(length));
    return text;
}

void CChecksum::GetHDIChecksum(HDIChecksumStruct& sum) {
    sum = HDIChecksumStruct();
}
