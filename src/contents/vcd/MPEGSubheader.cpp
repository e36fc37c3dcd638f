#include "src/contents/vcd/MPEGSubheader.h"

#include "base/Endian.h"

namespace {

constexpr long kPayload = 24;
constexpr UInt32 kPackStart = 0x000001BA, kSystemHeader = 0x000001BB;
constexpr UInt32 kFirstVideoStream = 0x000001E0, kFirstAudioStream = 0x000001C0;
constexpr UInt32 kPaddingStream = 0x000001BE;

} // namespace

// An MPEG-1 pack header is 12 bytes long, so the word after it names what
// the sector carries; an MPEG-2 pack marks the whole sector as video.
UInt32 GetSectorSubheader(const char* sector) {
    const char* payload = sector + kPayload;
    if (ReadBE32(payload) != kPackStart) return kMPEGOtherSubheader;
    if ((UInt8(payload[4]) & 0xC0) == 0x40) return kMPEG2PackSubheader;
    switch (ReadBE32(payload + 12)) {
    case kSystemHeader:
        return (UInt8(payload[21]) >> 2) == 1 ? kMPEGAudioSubheader : kMPEGVideoSubheader;
    case kFirstVideoStream:
        return kMPEGVideoSubheader;
    case kFirstAudioStream:
        return kMPEGAudioSubheader;
    // A multiplexer pads where the encoder gave too little; readers take a
    // sector that is not real-time for the end of the sequence, so padding
    // stays in the stream as an empty real-time sector.
    case kPaddingStream:
        return kMPEGEmptySubheader;
    default:
        return kMPEGOtherSubheader;
    }
}
