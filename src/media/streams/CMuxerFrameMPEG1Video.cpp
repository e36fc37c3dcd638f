/*
 * Cuts a video stream into frames of one picture each and works out their times. Fill walks from
 * start code to start code, lets HandleStartCode note what the headers say, and ends the frame
 * where the next one's headers or picture begin; surplus bytes go back to the stream. DTS and PTS
 * come from totals kept across calls, some of which restart with each GOP, so one object must fill
 * the frames in stream order.
 */
#include "src/media/streams/CMuxerFrameMPEG1Video.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/CMPEGTool.h"
#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr SInt32 kBrokenGOP = -18774;
constexpr long kLookAhead = 16; // bytes a header needs behind its start code
// Reads stay small: what a picture does not use goes back to the stream and
// is read again for the next one.
constexpr long kReadStep = 32768;

bool IsSliceCode(unsigned char code) {
    return code >= 0x01 && code <= 0xAF;
}
} // namespace

// What one Fill call has found so far; end stays -1 until the frame's end is known.
struct CMuxerFrameMPEG1Video::Scan {
    bool sawPicture = false;
    bool startsGOP = false;
    long end = -1;
};

CMuxerFrameMPEG1Video::CMuxerFrameMPEG1Video(long capacity, bool ignoreUserTimeStamps, bool sequenceHeaderStartsSector)
    : CMuxerFrame(capacity), fSequenceHeaderStartsSector(sequenceHeaderStartsSector),
      fIgnoreUserTimeStamps(ignoreUserTimeStamps) {}

void CMuxerFrameMPEG1Video::ResetStatistics() {
    fPictureCounts.fill(0);
    fGOPPictureCount = 0;
    fGOPDuration = 0;
}

bool CMuxerFrameMPEG1Video::ReadMore(CMuxerDataStream* stream, long& held, long& result) {
    long count = std::min(Capacity() - held, kReadStep);
    // A full buffer also gives false, so a frame cannot outgrow the capacity; the scan then ends
    // with the bytes held.
    if (count <= 0) return false;
    result = stream->GetData(Data() + held, count);
    if (count <= 0) return false;
    held += count;
    return true;
}

void CMuxerFrameMPEG1Video::UpdateDurationFromExtension(long structure, bool topFieldFirst, bool repeatFirstField) {
    // An odd duration splits unevenly but loses nothing: 3003 gives fields of 1501 and 1502, and a
    // frame that repeats its first field lasts 4504 or 4505 ticks.
    long half = fBaseDuration / 2;
    long rest = fBaseDuration - half;
    long firstField = topFieldFirst ? half : rest;
    long secondField = topFieldFirst ? rest : half;
    if (structure == 1)
        fDuration = firstField;
    else if (structure == 2)
        fDuration = secondField;
    else if (structure == 3)
        fDuration = repeatFirstField ? fBaseDuration + firstField : fBaseDuration;
}

bool CMuxerFrameMPEG1Video::HandleStartCode(Scan& scan, long p, long held) {
    unsigned char code = Data()[p + 3];
    BitIO io(Data() + p + 4, static_cast<unsigned long>(held - p - 4));
    MPEGTool_VideoFrameInfo info;
    switch (code) {
    case 0x00:
        // A second picture, or a sequence or GOP header after the picture, belongs to the next
        // frame; returning false with scan.end still -1 makes Fill cut at p.
        if (scan.sawPicture) return false;
        scan.sawPicture = true;
        fFrameStartOffset = p;
        CMPEGTool::GetVideoInfoFromPictureHeader(&io, &info);
        fTemporalReference = info.temporalReference;
        fPictureType = info.pictureCodingType;
        break;
    case 0xB3:
        if (scan.sawPicture) return false;
        if (fSequenceHeaderStartsSector) fNeedsNewSector = true;
        CMPEGTool::GetVideoInfoFromSequenceHeader(&io, &info);
        // A forbidden frame-rate code would make every time meaningless; keep the last good one.
        if (info.frameDuration > 0 && info.frameDuration < 90000) fBaseDuration = info.frameDuration;
        fDuration = fBaseDuration;
        break;
    case 0xB8:
        if (scan.sawPicture) return false;
        CMPEGTool::GetVideoInfoFromGOPHeader(&io, &info);
        fKeyFrame = true;
        scan.startsGOP = true;
        break;
    case 0xB2:
        if (scan.startsGOP) {
            CMPEGTool::GetVideoInfoFromUserData(&io, &info);
            if (info.sceneChange) fSceneChange = true;
        }
        break;
    case 0xB5:
        CMPEGTool::GetVideoInfoFromExtension(&io, &info);
        if (info.pictureStructure)
            UpdateDurationFromExtension(info.pictureStructure, info.topFieldFirst != 0, info.repeatFirstField != 0);
        break;
    case 0xB7:
        fSequenceEnd = true;
        // The sequence end code stays with this frame, so the cut lies behind its four bytes.
        scan.end = p + 4;
        return false;
    default: break;
    }
    return true;
}

// The temporal references of a GOP with n pictures must be 0 to n-1, each once, in whatever order:
// 2, 0, 1 passes, while 2, 0, 0 throws.
void CMuxerFrameMPEG1Video::CheckGOP() {
    for (long i = 0; i < 129; ++i) {
        long expected = i < fGOPPictureCount ? 1 : 0;
        if (fPictureCounts[static_cast<size_t>(i)] != expected) LException::Throw(kBrokenGOP);
    }
}

long CMuxerFrameMPEG1Video::Fill(CMuxerDataStream* stream, SInt64, SInt64 nextPTS, long previousDuration) {
    Reset();
    fDuration = previousDuration > 0 ? previousDuration : fBaseDuration;
    long held = 0, p = 0, result = 0;
    Scan scan;
    bool more = true;
    while (scan.end < 0) {
        if (more && held - p < kLookAhead) {
            more = ReadMore(stream, held, result);
            if (fSyncing) {
                // Everything before the first sequence header is dropped; three bytes
                // are kept in case the start code straddles two reads.
                BitIO io(Data(), static_cast<unsigned long>(held));
                if (io.ScanLong(0x000001B3, held)) {
                    long at = static_cast<long>(io.GetBytePosition());
                    std::memmove(Data(), Data() + at, static_cast<size_t>(held - at));
                    held -= at;
                    fSyncing = false;
                } else {
                    long keep = held < 3 ? held : 3;
                    std::memmove(Data(), Data() + held - keep, static_cast<size_t>(keep));
                    held = keep;
                    if (!more) break;
                    more = true;
                    continue;
                }
            }
        }
        // Too short to hold a start code: read on, or at the end of the data let a frame that has
        // its picture take the leftover bytes.
        if (held - p < 4) {
            if (more) continue;
            scan.end = p;
            if (held - p > 0 && scan.sawPicture) scan.end = held;
            break;
        }
        unsigned char* d = Data();
        if (d[p] == 0 && d[p + 1] == 0 && d[p + 2] == 1) {
            // Slices say nothing about the picture: only their start code is passed.
            if (!IsSliceCode(d[p + 3]) && !HandleStartCode(scan, p, held)) {
                if (scan.end < 0) scan.end = p;
                break;
            }
            p += 4;
        } else {
            // On to the next byte 1 that may end a start code.
            const void* one = std::memchr(d + p + 2, 1, static_cast<size_t>(held - p - 2));
            // Without a 1, the last two bytes are kept, as they may be the zeros of a start code
            // still to be read. In 05 00 00 01 the 1 at offset 3 gives p = 1. A 1 without two
            // zeros in front moves p one further, so the next search does not find it again.
            p = one ? static_cast<long>(static_cast<const unsigned char*>(one) - d) - 2 : held - 2;
            if (one && !(d[p] == 0 && d[p + 1] == 0)) p += 1;
        }
    }
    if (fSyncing || !scan.sawPicture) {
        fFrameSize = 0;
        return result != 0 ? result : -39;
    }
    if (scan.end < held) stream->UngetData(Data() + scan.end, held - scan.end);
    if (scan.startsGOP) {
        // The first GOP moves the delay back by one duration, so that temporal reference 0 is
        // shown at the delay itself: with 3003 and no delay, DTS is -3003 and PTS is 0.
        if (fFrameCount == 0)
            fSCRDelay -= fBaseDuration;
        else {
            // Must run before ResetStatistics clears the counts of the GOP that just ended.
            CheckGOP();
            fGOPStartTime += fGOPDuration;
        }
        ResetStatistics();
    }
    fDTS = fGOPStartTime + fGOPDuration + fSCRDelay;
    // CMuxerInput passes the last key frame's DTS as nextPTS, so a GOP's pictures count from one
    // base. With that DTS at 0 and a duration of 3003, a key frame with reference 2 gets PTS 9009,
    // and a following picture with reference 0 gets 3003, equal to its own DTS.
    fPTS = (fKeyFrame ? fDTS : nextPTS) + (fTemporalReference + 1) * static_cast<SInt64>(fBaseDuration);
    fNeedsDTS = fNeedsPTS = fKeyFrame;
    fFrameSize = scan.end;
    fFrameCount += 1;
    fGOPPictureCount += 1;
    fGOPDuration += fDuration;
    // The counters cover references 0 to 128, so this check must come before the value is used as
    // an index.
    if (fTemporalReference > 128) LException::Throw(kBrokenGOP);
    fPictureCounts[static_cast<size_t>(fTemporalReference)] += 1;
    return 0;
}
