/*
 * Delivers MPEG video bytes from a file, for an elementary stream straight from the current
 * position and for a multiplexed one as packet payloads with their headers removed. Initialize
 * must come first: it opens the reader, finds the length and sets fProgramStream, which decides
 * the path Read takes. fPosition is shared by all reading and moves past whatever was read or
 * skipped.
 */
#include "src/media/conversion/CMPEGReader.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/readers/CMediaReader.h"
#include "src/media/streams/BitIO.h"
#include "src/media/streams/CMPEGTool.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMPEGReader::CMPEGReader(const TFSSpec& spec, CFileInfo* fileInfo)
    : fReader(CMediaReader::CreateMediaReader(spec, false)), fFileInfo(fileInfo) {}

CMPEGReader::~CMPEGReader() {
    // An exception that escaped a destructor would end the program, so a failing Close is ignored.
    try {
        fReader->Close();
    } catch (...) {
    }
}

void CMPEGReader::Initialize() {
    fReader->Open();
    FileMediaInfo info;
    fFileInfo->GetMediaInfo(info);
    fLength = fMaxPosition = fReader->GetLength().Value();
    SInt64 bytesPerSecond = 0;
    if (info.mediaFormat == 'm1s ' || info.mediaFormat == 'm2s ') {
        fProgramStream = true;
        bytesPerSecond = info.muxRate / 8;
    } else if (info.mediaFormat == 'm1v ' || info.mediaFormat == 'm2v ') {
        fProgramStream = false;
        bytesPerSecond = info.video.bitRate / 8;
    } else {
        LException::Throw(paramErr);
    }
    // Leaves out one second of data at the stream's rate: at 8,000,000 bits a second, a file of
    // 5,000,000 bytes gives 4,000,000 and one of 600,000 gives 0. With an unknown rate the limit
    // stays at the file's length.
    if (bytesPerSecond > 0) fMaxPosition = fLength > bytesPerSecond ? fLength - bytesPerSecond : 0;
}

// The clamp is to the file's length, not to fMaxPosition; a caller that wants to stay clear of the
// last second has to apply GetMaxPosition itself.
void CMPEGReader::SetPosition(SInt64 position) { fPosition = std::clamp<SInt64>(position, 0, fLength); }

bool CMPEGReader::ReadByte(unsigned char& byte) {
    if (fPosition >= fLength) return false;
    fReader->Read(&byte, 1, Int64(fPosition++));
    return true;
}

long CMPEGReader::Read(unsigned char* buffer, long length) {
    if (!fProgramStream) {
        const long count = long(std::min<SInt64>(length, fLength - fPosition));
        if (count <= 0) return 0;
        fReader->Read(buffer, count, Int64(fPosition));
        fPosition += count;
        return count;
    }
    return ReadVideoPacket(buffer, length);
}

// Scans byte by byte for the next video packet; a packet longer than the
// buffer is passed over rather than cut.
long CMPEGReader::ReadVideoPacket(unsigned char* buffer, long length) {
    UInt32 last = 0xFFFFFFFF;
    unsigned char byte = 0;
    while (ReadByte(byte)) {
        last = last << 8 | byte;
        if ((last & 0xFFFFFF00) != 0x00000100) continue;
        const UInt32 code = last & 0xFF;
        // Forgetting the matched bytes keeps them from forming part of another start code.
        last = 0xFFFFFFFF;
        if (code == 0xBA) {
            if (!ReadByte(byte)) return 0;
            // The top two bits tell the pack headers apart: 00 is MPEG-1, with 7 bytes left, and
            // 01 is MPEG-2, whose stuffing is left to the scan.
            if ((byte >> 6) == 0) fPosition += 7;
            else if ((byte >> 6) == 1) fPosition += 8;
            continue;
        }
        // Codes below 0xBB have no length field, so the scan goes on right behind them.
        if (code < 0xBB) continue;
        unsigned char size[2];
        if (!ReadByte(size[0]) || !ReadByte(size[1])) return 0;
        const long packetLength = long(size[0]) << 8 | size[1];
        if (code != 0xE0 || packetLength > length || fPosition + packetLength > fLength) {
            fPosition += packetLength;
            continue;
        }
        fReader->Read(buffer, packetLength, Int64(fPosition));
        fPosition += packetLength;
        // The PES header, parsed from just after the packet's length field.
        std::vector<unsigned char> packet(size_t(packetLength) + 6);
        packet[2] = 1, packet[3] = 0xE0, packet[4] = size[0], packet[5] = size[1];
        std::memcpy(packet.data() + 6, buffer, size_t(packetLength));
        BitIO io(packet.data(), static_cast<unsigned long>(packet.size()));
        io.SetBytePosition(6);
        SInt64 dts = 0, pts = 0;
        CMPEGTool::GetDtsPts(&io, &dts, &pts, 0);
        // The parser's position, less the six rebuilt bytes, is the PES header's size: position 20
        // in a packet of 2028 bytes gives a header of 14 and a payload of 2014.
        const long header = long(std::min<unsigned long>(io.GetBytePosition(), packet.size())) - 6;
        const long payload = packetLength - std::max(header, 0L);
        std::memmove(buffer, buffer + (packetLength - payload), size_t(payload));
        return payload;
    }
    return 0;
}
