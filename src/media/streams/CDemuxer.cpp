/*
 * Walks a system stream from start code to start code, gathers video and audio payload in two
 * fixed blocks, and hands them to the output in chunks. A flush runs when a block would fill, when
 * a sequence header begins in a packet with a decoding time, and at the end of the input. Each
 * flush first scans the held video for picture times, then cuts the held audio into frames,
 * dropping or padding them against the shared drift and time counters, and lastly writes both
 * blocks out. Errors travel as return codes, except output failures inside a flush, which are
 * thrown and turned back into a code by Demux.
 */
#include "src/media/streams/CDemuxer.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/BitIO.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"
#include "src/media/streams/CMPEGTool.h"

#include <algorithm>
#include <cstring>

namespace {

// A packet's length field has 16 bits, so its at most 65535 bytes fit.
constexpr long kPacketBytes = 65536;
constexpr long kVideoBytes = 2500000;
constexpr long kAudioBytes = 56000;
constexpr long kBufferOverflow = -18776;
// 224 kbit/s at 44.1 kHz gives 224 * 144000 / 44100 = 731 whole bytes, and the padding byte makes
// 732.
constexpr long kSilentFrameBytes = 732;

// Stereo, 44.1 kHz, 224 kbit/s, padded: with no bits allocated it decodes to silence.
const unsigned char kSilentFrameHeader[4] = {0xFF, 0xFD, 0xB2, 0x04};

// The result is an index from the start of data, not from the starting offset, or -1 when the four
// bytes do not occur whole before count.
long FindSequenceHeader(const unsigned char* data, long from, long count) {
    for (long i = from; i + 3 < count; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB3) return i;
    return -1;
}

} // namespace

// Slides a four-byte window along the input one byte at a time. After 00 00 00 01 the value is 1;
// reading BA next makes it 0x1BA, which matches. A found code is at least 0x100, so 0 is free to
// mean failure.
unsigned long ScanToNextStartCode(CDemuxerInput* input) {
    unsigned char bytes[4];
    if (input->GetData(bytes, 4) != 0) return 0;
    unsigned long value = (unsigned long)bytes[0] << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
    while ((value & 0xFFFFFF00u) != 0x00000100u) {
        unsigned char next;
        if (input->GetData(&next, 1) != 0) return 0;
        // The mask drops the oldest byte where unsigned long is wider than 32 bits; without it the
        // comparison would see stale high bits.
        value = ((value << 8) | next) & 0xFFFFFFFFu;
    }
    return value;
}

CDemuxer::CDemuxer(CDemuxerControl* control, CDemuxerInput* input, CDemuxerOutput* output)
    : fControl(control), fInput(input), fOutput(output), fPacket(kPacketBytes), fVideo(kVideoBytes),
      fAudio(kAudioBytes) {}

long CDemuxer::Demux(bool) {
    fVideoTime = fAudioTime = 0;
    fFirstVideoPTS = fFirstAudioPTS = 0;
    // Temporal reference 0 is a valid value, so -1 marks that no picture header has been read.
    fFirstTemporalReference = -1;
    try {
        for (;;) {
            unsigned long code = ScanToNextStartCode(fInput);
            // A failed read while looking for a start code counts as the normal end, and the held
            // data is still flushed. A failure inside a pack or packet returns its code instead.
            if (code == 0) break;
            long result = 0;
            // A code that matches no branch, such as 0x1B9, leaves result at 0 and the scan
            // resumes right after it.
            if (code == 0x1BA)
                result = DoPack();
            else if (code == 0x1BB)
                result = DoSystemHeader();
            else if (code == 0x1BC || code == 0x1BE || code == 0x1BF || code >= 0x1F0)
                result = DoUnusedPacket();
            else if (code == 0x1BD || code == 0x1C0 || code == 0x1E0)
                result = DoPacket(static_cast<unsigned char>(code & 0xFF));
            if (result != 0) return result;
        }
        // Arms one last resync, so the final flush drops a trailing partial frame and pads the
        // audio towards the video's length.
        fResyncPending = fAllowResync;
        FlushAll(true);
    } catch (const LException& e) {
        // FlushPackets throws the output's code through the void flush methods; here it becomes
        // the return value.
        return e.GetErrorCode();
    }
    return 0;
}

long CDemuxer::DoPack() {
    unsigned char header[8];
    // Eight bytes are the whole rest of an MPEG-1 pack header: five of clock and three of rate.
    long result = fInput->GetData(header, 8);
    if (result != 0) return result;
    BitIO io(header, 8);
    // The bits 0010 mark an MPEG-1 pack. Its clock is read with no adjustment, so nothing is
    // rewritten, and the value is not kept.
    if (io.NextBits(4) == 2) {
        io.SkipBits(4);
        CMPEGTool::GetClock(&io, 0);
    }
    // An MPEG-2 pack's last two bytes and stuffing are passed over by the next scan.
    return 0;
}

long CDemuxer::ReadPacket(long& length) {
    unsigned char size[2];
    long result = fInput->GetData(size, 2);
    if (result != 0) return result;
    length = size[0] << 8 | size[1];
    // A zero length succeeds without a read and leaves the previous packet's bytes in fPacket, so
    // callers must go by length.
    return length == 0 ? 0 : fInput->GetData(fPacket.data(), length);
}

long CDemuxer::DoSystemHeader() {
    long length = 0;
    if (long result = ReadPacket(length)) return result;
    // The parser reads the length field again, so it is put back in front.
    unsigned char header[2 + 6] = {static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
    // The parser uses 40 bits, the two length bytes and three more, so six bytes of the body are
    // enough. A shorter body leaves zeros behind it.
    std::memcpy(header + 2, fPacket.data(), static_cast<size_t>(std::min(length, 6L)));
    BitIO io(header, 2 + static_cast<unsigned long>(std::min(length, 6L)));
    MPEGTool_SystemInfo info;
    CMPEGTool::GetInfoFromSystemHeader(&io, &info);
    if (fControl) fControl->NewSystemInfo(&info);
    // The request stays pending until the next UpdateAudioBuffer that has MPEG audio to work on.
    if (fAllowResync) fResyncPending = true;
    return 0;
}

long CDemuxer::DoUnusedPacket() {
    long length = 0;
    return ReadPacket(length);
}

// Takes one of the two first-PTS fields by reference; 0 means not yet known, so a packet without a
// PTS leaves it open for a later one. When the second field becomes known, the gap is added once:
// audio at 87000 against video at 90000 adds -3000, meaning audio starts too early.
void CDemuxer::NoteFirstPTS(SInt64& first) {
    if (first != 0) return;
    first = fLastPTS;
    if (fFirstVideoPTS > 0 && fFirstAudioPTS > 0)
        fAudioDrift += static_cast<double>(fFirstAudioPTS - fFirstVideoPTS);
}

long CDemuxer::DoPacket(unsigned char streamID) {
    long length = 0;
    if (long result = ReadPacket(length)) return result;
    BitIO io(fPacket.data(), static_cast<unsigned long>(length));
    SInt64 dts = 0, pts = 0;
    CMPEGTool::GetDtsPts(&io, &dts, &pts, 0);
    // Must be set before the handlers run, since NoteFirstPTS takes its value from here.
    fLastPTS = pts;
    long start = static_cast<long>(io.GetBytePosition());
    // A header that claims more than the packet holds leaves no payload.
    if (start > length) start = length;
    const unsigned char* payload = fPacket.data() + start;
    long count = length - start;
    if (streamID == 0xE0) return HandleVideo(payload, count, dts);
    return HandleAudio(streamID, payload, count);
}

// Splits a packet that has a decoding time at its sequence headers, so that each header starts a
// new output chunk. With a header at offset 100 of 2000 bytes, 100 bytes join the old chunk, a
// flush follows, and 1900 bytes open the next one.
long CDemuxer::HandleVideo(const unsigned char* payload, long count, SInt64 dts) {
    NoteFirstPTS(fFirstVideoPTS);
    if (dts > 0) {
        long from = 0;
        for (long at = FindSequenceHeader(payload, 0, count); at >= 0; at = FindSequenceHeader(payload, at + 4, count)) {
            if (long result = AppendVideo(payload + from, at - from)) return result;
            from = at;
            FlushAll(false);
        }
        payload += from;
        count -= from;
    }
    return AppendVideo(payload, count);
}

long CDemuxer::HandleAudio(unsigned char streamID, const unsigned char* payload, long count) {
    long subStream = -1;
    if (streamID == 0xBD) {
        if (count < 1) return 0;
        subStream = payload[0];
        bool ac3 = subStream >= 0x80 && subStream <= 0x87, lpcm = subStream >= 0xA0 && subStream <= 0xA7;
        // Other private sub-streams are turned away before the selection below, so they cannot
        // claim the audio slot.
        if (!ac3 && !lpcm) return 0;
    }
    // The first audio stream met is chosen, and packets of other streams are ignored from then on.
    if (fAudioStreamID < 0) {
        fAudioStreamID = streamID;
        fAudioSubStreamID = subStream;
    }
    if (fAudioStreamID != streamID || fAudioSubStreamID != subStream) return 0;
    NoteFirstPTS(fFirstAudioPTS);
    if (streamID == 0xBD) {
        if (count < 4) return 0;
        long pointer = payload[2] << 8 | payload[3];
        // Four bytes, the sub-stream number, a count and the pointer, come before the data; LPCM
        // has three more.
        long skip = 4 + (subStream >= 0xA0 ? 3 : 0);
        if (!fAudioStarted) {
            // Until a packet says where a whole frame starts, nothing is taken.
            if (pointer == 0) return 0;
            // The pointer counts from 1 at the byte after those four: 1 skips 4 bytes, 5 skips 8.
            skip = 4 + pointer - 1;
            fAudioStarted = true;
        }
        if (skip > count) return 0;
        payload += skip;
        count -= skip;
    }
    return AppendAudio(payload, count);
}

long CDemuxer::AppendVideo(const unsigned char* data, long count) {
    if (count <= 0) return 0;
    // Flushing does not touch fPacket, where data points, so the bytes can still be copied
    // afterwards.
    if (fVideoHeld + count >= kVideoBytes) FlushAll(false);
    if (fVideoHeld + count >= kVideoBytes) return kBufferOverflow;
    std::memcpy(fVideo.data() + fVideoHeld, data, static_cast<size_t>(count));
    fVideoHeld += count;
    return 0;
}

long CDemuxer::AppendAudio(const unsigned char* data, long count) {
    if (count <= 0) return 0;
    if (fAudioHeld + count >= kAudioBytes) FlushAll(false);
    // Room may still be lacking after the flush, because a partial frame can be carried over and a
    // packet may be larger than this block.
    if (fAudioHeld + count >= kAudioBytes) return kBufferOverflow;
    std::memcpy(fAudio.data() + fAudioHeld, data, static_cast<size_t>(count));
    fAudioHeld += count;
    return 0;
}

// The order matters: the audio pass needs the video time and the drift found by the video pass,
// and FlushPackets needs the carried count set by the audio pass.
void CDemuxer::FlushAll(bool final) {
    UpdateVideoBuffer();
    UpdateAudioBuffer();
    FlushPackets(final);
}

// Adds one frame duration to fVideoTime for each picture header in the block. It relies on
// FlushPackets emptying the block afterwards; bytes scanned twice would be counted twice.
void CDemuxer::UpdateVideoBuffer() {
    const unsigned char* v = fVideo.data();
    for (long i = 0; i + 4 <= fVideoHeld; ++i) {
        if (v[i] != 0 || v[i + 1] != 0 || v[i + 2] != 1) {
            // On to the next byte 1 that may end a start code.
            const void* one = std::memchr(v + i + 2, 1, static_cast<size_t>(fVideoHeld - i - 2));
            if (!one) break;
            long q = static_cast<long>(static_cast<const unsigned char*>(one) - v);
            // The loop's own increment is allowed for. With the 1 at q = 10 after two zeros, i
            // becomes 7 and then 8, where the start code begins; otherwise it goes on from 9.
            i = v[q - 2] == 0 && v[q - 1] == 0 ? q - 3 : q - 2;
            continue;
        }
        unsigned char code = v[i + 3];
        // Slices tell nothing of the pictures' times.
        if (code >= 0x01 && code <= 0xAF) {
            i += 3;
            continue;
        }
        BitIO io(fVideo.data() + i + 4, static_cast<unsigned long>(fVideoHeld - i - 4));
        if (code == 0xB3) {
            CMPEGTool::GetVideoInfoFromSequenceHeader(&io, &fVideoInfo);
            if (fControl) fControl->NewVideoFrameInfo(&fVideoInfo);
        } else if (code == 0x00) {
            // Forbidden frame-rate codes give no usable duration.
            double duration = fVideoInfo.frameDuration > 0 && fVideoInfo.frameDuration < 90000 ? fVideoInfo.frameDuration : 0;
            if (fFirstTemporalReference < 0) {
                CMPEGTool::GetVideoInfoFromPictureHeader(&io, &fVideoInfo);
                if (fControl) fControl->NewVideoFrameInfo(&fVideoInfo);
                fFirstTemporalReference = fVideoInfo.temporalReference;
                // The first picture in the stream need not be the first displayed. With temporal
                // reference 2 and 3003 ticks a frame, display starts 6006 ticks before that
                // picture, so the audio is that much later relative to it.
                fAudioDrift += fFirstTemporalReference * duration;
            }
            fVideoTime += duration;
        } else if (code == 0xB5) {
            // Extension start codes do not occur in MPEG-1 video, so one is enough to tell the two
            // apart.
            if (fControl) fControl->SetIsMPEG2();
        }
        i += 3;
    }
}

void CDemuxer::UpdateAudioBuffer() {
    fAudioCarried = 0;
    // AC-3 and LPCM are not cut into frames; with nothing carried, FlushPackets passes on all that
    // is held.
    if (fAudioStreamID != 0xC0 || fAudioHeld == 0) return;
    unsigned char* a = fAudio.data();
    long pos = 0;
    long kept = 0;
    MPEGTool_AudioFrameInfo last;
    while (fAudioHeld - pos >= 4) {
        BitIO io(a + pos, static_cast<unsigned long>(fAudioHeld - pos));
        MPEGTool_AudioFrameInfo info;
        double exact = CMPEGTool::GetAudioInfo(&io, &info);
        if (info.frameDuration == 0) {
            // No header in what is left: keep only what could begin one.
            long keep = std::min(3L, fAudioHeld - pos);
            std::memmove(a + pos, a + fAudioHeld - keep, static_cast<size_t>(keep));
            fAudioHeld = pos + keep;
            break;
        }
        // Junk before a header is squeezed out, so that the kept frames lie end to end from the
        // start of the block.
        if (info.skippedBytes > 0) {
            std::memmove(a + pos, a + pos + info.skippedBytes, static_cast<size_t>(fAudioHeld - pos - info.skippedBytes));
            fAudioHeld -= info.skippedBytes;
        }
        if (fControl) fControl->NewAudioFrameInfo(&info);
        // The last frame is still incomplete; it stays at pos and is carried to the next block.
        if (pos + info.frameLength > fAudioHeld) break;
        last = info;
        fLastAudioFrameDuration = exact;
        // Audio before the first displayed picture is removed a frame at a time, and pos stays
        // because the next frame moves down to it. From -3000 with frames of 2351.02, two are
        // dropped and the drift ends at 1702.04.
        if (fAudioDrift < 0) {
            std::memmove(a + pos, a + pos + info.frameLength, static_cast<size_t>(fAudioHeld - pos - info.frameLength));
            fAudioHeld -= info.frameLength;
            fAudioDrift += exact;
            continue;
        }
        fAudioTime += exact;
        pos += info.frameLength;
        ++kept;
    }
    fAudioCarried = fAudioHeld - pos;
    // The partial frame is discarded first, since silence must begin on a frame boundary.
    if (fResyncPending && fAllowResync) {
        fAudioHeld = pos;
        fAudioCarried = 0;
        if (kept > 0) PadWithSilence(last);
        // Taken after padding, so any overshoot of the last silent frame is set against the audio
        // that follows.
        fAudioDrift += fVideoTime - fAudioTime;
        fResyncPending = false;
    }
}

// Adds whole silent frames until the audio time reaches the video time: from 7053.06 against 9009,
// one frame of 2351.02 brings it to 9404.08.
void CDemuxer::PadWithSilence(const MPEGTool_AudioFrameInfo&) {
    // Padding stops at the block's end; the next flush makes room for more.
    while (fAudioTime < fVideoTime && fAudioHeld + kSilentFrameBytes < kAudioBytes) {
        unsigned char* frame = fAudio.data() + fAudioHeld;
        std::memset(frame, 0, kSilentFrameBytes);
        std::memcpy(frame, kSilentFrameHeader, sizeof kSilentFrameHeader);
        fAudioHeld += kSilentFrameBytes;
        // The fallback is the length of 1152 samples at 44.1 kHz in 90 kHz ticks.
        fAudioTime += fLastAudioFrameDuration > 0 ? fLastAudioFrameDuration : 2351.02;
    }
}

void CDemuxer::FlushPackets(bool final) {
    // Reported once, at the first flush with audio held; for MPEG audio this is what remains after
    // early frames were dropped.
    if (!fDriftReported && fAudioHeld > 0) {
        if (fControl) fControl->SetDemuxerAudioDrift(static_cast<long>(fAudioDrift));
        fDriftReported = true;
    }
    if (fVideoHeld > 0) {
        if (long result = fOutput->PutData(0xE0, fVideo.data(), fVideoHeld)) LException::Throw(static_cast<SInt32>(result));
        fVideoHeld = 0;
    }
    long carried = fAudioCarried;
    // No more input will complete the carried frame, so it is cut off.
    if (final && fAudioStreamID == 0xC0) {
        fAudioHeld -= carried;
        carried = 0;
    }
    long out = fAudioHeld - carried;
    if (out > 0) {
        // Audio goes out under 0xC0 whatever its kind, including AC-3 and LPCM from private stream
        // 1.
        if (long result = fOutput->PutData(0xC0, fAudio.data(), out)) LException::Throw(static_cast<SInt32>(result));
    }
    // The unfinished frame moves to the front, where AppendAudio adds its remaining bytes. The two
    // ranges may overlap, hence memmove.
    if (carried > 0) std::memmove(fAudio.data(), fAudio.data() + out, static_cast<size_t>(carried));
    fAudioHeld = carried;
    fAudioCarried = 0;
}
