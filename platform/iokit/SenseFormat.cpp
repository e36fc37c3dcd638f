/*
 * Converts sense data to the fixed 18-byte form. Fixed input is copied, cut or zero-filled to
 * size; descriptor input is rebuilt field by field; anything else leaves all zeros, whose response
 * code 0 marks missing sense.
 */
#include "iokit/SenseFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt8 kFixedCurrent = 0x70;
constexpr UInt8 kFixedDeferred = 0x71;
constexpr UInt8 kDescriptorCurrent = 0x72;
constexpr UInt8 kDescriptorDeferred = 0x73;
constexpr UInt8 kInformationDescriptor = 0x00;
constexpr std::size_t kFixedAdditionalLength = 10;

void CopyInformationDescriptor(const UInt8* raw, std::size_t length, SCSI_Sense_Data& out) {
    // Byte 7 counts the bytes after the eight-byte header; the smaller of that end and the
    // received length bounds the walk.
    std::size_t end = std::min<std::size_t>(length, 8 + std::size_t(raw[7]));
    std::size_t at = 8;
    while (at + 2 <= end) {
        std::size_t descriptorLength = 2 + std::size_t(raw[at + 1]);
        if (at + descriptorLength > end) return;
        // The information descriptor holds an 8-byte field; the fixed form has
        // room for its low four bytes.
        if (raw[at] == kInformationDescriptor && descriptorLength >= 12) {
            // The 8-byte field starts at offset 4 and is big-endian, so its low half is at offsets
            // 8 to 11. A value above 32 bits loses its upper part.
            std::memcpy(out.bytes + 3, raw + at + 8, 4);
            if (raw[at + 2] & 0x80) out.bytes[0] |= 0x80;
            return;
        }
        at += descriptorLength;
    }
}

} // namespace

void SenseToFixedForm(const UInt8* raw, std::size_t length, SCSI_Sense_Data& out) {
    std::memset(out.bytes, 0, sizeof out.bytes);
    if (length == 0) return;
    // The top bit is the valid flag of the information field, not part of the code: 0xF0 is still
    // fixed, current sense.
    UInt8 responseCode = raw[0] & 0x7F;
    if (responseCode == kFixedCurrent || responseCode == kFixedDeferred) {
        std::memcpy(out.bytes, raw, std::min<std::size_t>(length, kSenseDataSize));
        return;
    }
    if ((responseCode != kDescriptorCurrent && responseCode != kDescriptorDeferred) || length < 4) return;
    out.bytes[0] = responseCode == kDescriptorCurrent ? kFixedCurrent : kFixedDeferred;
    out.bytes[2] = raw[1] & 0x0F;
    out.bytes[7] = UInt8(kFixedAdditionalLength);
    out.bytes[12] = raw[2];
    out.bytes[13] = raw[3];
    if (length >= 8) CopyInformationDescriptor(raw, length, out);
}
