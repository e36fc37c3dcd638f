/*
 * Walks raw DV data in 80-byte blocks, tells their kind from the first byte and reads five-byte
 * packs, a header byte followed by PC1 to PC4. DVF_ExtractPars gathers several values in one pass
 * of its own, while the sound, television system and display queries each look up a single pack
 * through FindPack. DVF_ExtractFilePars repeats those three queries over successive pieces of a
 * file until all have answered.
 */
#include "src/assets/dv/DVFrameParsing.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kBlockSize = 80;

enum SectionType { kHeader = 0, kSubcode = 1, kVideoAux = 2, kAudio = 3, kVideo = 4 };

// The top three bits hold the section type: 0x72 gives 3, audio.
int Section(const UInt8* block) { return block[0] >> 5; }

int Bit(UInt8 byte, int bit) { return (byte >> bit) & 1; }

// The mask strips flag bits that share the tens digit's half of the byte: 0xD9 with mask 7 gives
// 59.
int BCD(UInt8 byte, int tensMask) { return ((byte >> 4) & tensMask) * 10 + (byte & 0x0F); }

// Hours, minutes and seconds as seconds; frames apart. PC1 frames, PC2
// seconds, PC3 minutes, PC4 hours; digits are not checked for range.
void ReadTime(const UInt8* pack, int& seconds, int& frames) {
    frames = BCD(pack[1], 0x3);
    // PC4 0xC1, PC3 0x85 and PC2 0xB0 read as 1:05:30, which is 3930 seconds.
    seconds = BCD(pack[4], 0x3) * 3600 + BCD(pack[3], 0x7) * 60 + BCD(pack[2], 0x7);
}

// Must pass before ReadAudioSource is called: it keeps both codes within 0 to 2, the range of the
// tables there.
bool AudioSourceValid(const UInt8* pack) {
    int smp = (pack[4] >> 3) & 7, qu = pack[4] & 7;
    return smp <= 2 && qu <= 2 && Bit(pack[1], 6) && Bit(pack[3], 7);
}

void ReadAudioSource(const UInt8* pack, int& rate, int& bits) {
    static const int kRates[] = {48000, 44100, 32000};
    static const int kBits[] = {16, 12, 20};
    // PC4 of 0x11 has rate code 2 and sample code 1, so 32000 Hz and 12 bits.
    rate = kRates[(pack[4] >> 3) & 7];
    bits = kBits[pack[4] & 7];
}

// PC1 bit 6 is the drop-frame flag of 525/60 time code, not a validity
// bit: a non-drop-frame time code is as good as any.
bool TimeCodeValid(const UInt8* pack) {
    // These are the top bits that ReadTime masks away, so they do not disturb the digits.
    return Bit(pack[2], 7) && Bit(pack[3], 7) && (pack[4] & 0xC0) == 0xC0;
}

// The first pack with the header among the audio (or video auxiliary) blocks
// of the first frame's worth of bytes, or null.
const UInt8* FindPack(const UInt8* data, int length, int section, UInt8 header) {
    // The larger frame size is 1800 blocks. A 525-line frame has only 1500, so with longer input
    // the search can run on into the following frame.
    int limit = std::min(length, kDVFrameSize625);
    for (int at = 0; at + kBlockSize <= limit; at += kBlockSize) {
        const UInt8* block = data + at;
        if (Section(block) != section) continue;
        // An audio block carries one pack, at byte 3. A video auxiliary block carries fifteen from
        // the same place, the last at bytes 73 to 77.
        if (section == kAudio) {
            if (block[3] == header) return block + 3;
        } else {
            for (int i = 0; i < 15; ++i)
                if (block[3 + 5 * i] == header) return block + 3 + 5 * i;
        }
    }
    return nullptr;
}

// Input shorter than a 625-line frame may lack the pack just because it was cut off, so it counts
// as undecided, even if it holds a whole 525-line frame.
int Undecided(int length) { return length < kDVFrameSize625 ? -1 : kDVFormatErr; }

struct ParsState {
    bool timeCode = false, audio = false, control = false, recording = false;
};

// Answers kDVFormatErr for a damaged pack in strict mode, else 0.
int ReadSubcode(const UInt8* block, bool strict, ParsState& found, int& seconds, int& frames) {
    // Six packs stand 8 bytes apart from byte 6. The first time code pack settles the block; if it
    // is damaged and strict is off, a later block gets its chance.
    for (int i = 0; i < 6; ++i) {
        const UInt8* pack = block + 6 + 8 * i;
        if (pack[0] != 0x13) continue;
        if (TimeCodeValid(pack)) {
            ReadTime(pack, seconds, frames);
            found.timeCode = true;
            return 0;
        }
        return strict ? kDVFormatErr : 0;
    }
    return 0;
}

} // namespace

int DVF_ExtractPars(const void* data, int length, int& tcSeconds, int& tcFrames, int& samplingRate,
                    int& quantisation, bool strict, bool* recordingStart, int* recordingSeconds,
                    int* recordingFrames) {
    // Cleared first, so a caller sees 0 when no recording time turns up. The other outputs are
    // written as they are found and may be set even when the call fails.
    if (recordingSeconds) *recordingSeconds = 0;
    if (recordingFrames) *recordingFrames = 0;
    const bool wantRecording = recordingFrames != nullptr;
    const bool wantControl = recordingStart != nullptr;
    const auto* bytes = static_cast<const UInt8*>(data);
    ParsState found;
    // A tail shorter than a block is ignored.
    for (int at = 0; at + kBlockSize <= length; at += kBlockSize) {
        const UInt8* block = bytes + at;
        switch (Section(block)) {
        case kSubcode:
            // Once a time code is found, later subcode blocks are not looked at, so damage there
            // cannot fail a strict call.
            if (!found.timeCode && ReadSubcode(block, strict, found, tcSeconds, tcFrames) != 0) return kDVFormatErr;
            break;
        case kVideoAux:
            if (wantRecording && !found.recording) {
                for (int i = 0; i < 15; ++i) {
                    const UInt8* pack = block + 3 + 5 * i;
                    if (pack[0] != 0x63) continue;
                    int seconds = 0, frames = 0;
                    ReadTime(pack, seconds, frames);
                    if (recordingSeconds) *recordingSeconds = seconds;
                    *recordingFrames = frames;
                    found.recording = true;
                    break;
                }
            }
            break;
        case kAudio: {
            const UInt8* pack = block + 3;
            if (!found.audio && pack[0] == 0x50) {
                // Outside strict mode an invalid pack is passed over and the search goes on with
                // the next audio block.
                if (AudioSourceValid(pack)) {
                    ReadAudioSource(pack, samplingRate, quantisation);
                    found.audio = true;
                } else if (strict) {
                    return kDVFormatErr;
                }
            }
            if (wantControl && !found.control && pack[0] == 0x51) {
                // PC4 bit 7 must be set for the pack to count. The start flag is stored inverted:
                // a clear PC2 bit 7 means a recording starts here.
                if (Bit(pack[4], 7)) {
                    *recordingStart = Bit(pack[2], 7) == 0;
                    found.control = true;
                } else if (strict) {
                    return kDVFormatErr;
                }
            }
            break;
        }
        default:
            break;
        }
        if (found.timeCode && found.audio && (!wantControl || found.control) && (!wantRecording || found.recording))
            return 0;
    }
    // A missing recording time only prevents the early return above; unlike the other values it
    // does not make the call fail.
    return found.timeCode && found.audio && (!wantControl || found.control) ? 0 : kDVFormatErr;
}

int DVF_ExtractSoundPars(const void* data, int length, int& samplingRate, int& quantisation) {
    const UInt8* pack = FindPack(static_cast<const UInt8*>(data), length, kAudio, 0x50);
    if (!pack) return Undecided(length);
    if (!AudioSourceValid(pack)) return kDVFormatErr;
    ReadAudioSource(pack, samplingRate, quantisation);
    return 0;
}

// The answer comes from the audio source pack, so a frame without valid sound information cannot
// be told apart here.
int DVF_IsThisPAL(const void* data, int length) {
    const UInt8* pack = FindPack(static_cast<const UInt8*>(data), length, kAudio, 0x50);
    if (!pack) return Undecided(length);
    if (!AudioSourceValid(pack)) return kDVFormatErr;
    return Bit(pack[3], 5);
}

int DVF_GetVideoFormatInfo(const void* data, int length, DVF_DisplayMode& mode, bool& interlaced,
                           bool& notStillCamera, DVF_FieldInfo& fieldInfo, bool& stillField) {
    const UInt8* pack = FindPack(static_cast<const UInt8*>(data), length, kVideoAux, 0x61);
    if (!pack) return Undecided(length);
    int bcsys = pack[3] & 3, disp = pack[2] & 7;
    // Display codes above 2 are accepted only with BCSYS 1. BCSYS 1 and DISP 2 then give mode 10.
    if (!Bit(pack[4], 7) || bcsys > 2 || (disp > 2 && bcsys != 1)) return kDVFormatErr;
    mode = bcsys * 8 + disp;
    interlaced = Bit(pack[3], 4);
    // Stored inverted: a clear bit means not a still camera.
    notStillCamera = Bit(pack[3], 2) == 0;
    fieldInfo = (pack[3] >> 6) & 3;
    stillField = Bit(pack[3], 3);
    return 0;
}

void DVF_ExtractFilePars(DVF_FilePars& pars, CBigFile& file, int chunks) {
    pars = DVF_FilePars{-1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<UInt8> buffer(kDVFrameSize625);
    for (int chunk = 0; chunk < chunks; ++chunk) {
        // Pieces are 144000 bytes whatever the system, so with 525-line material the second piece
        // starts 24000 bytes into a frame. Blocks still line up, as 144000 is a multiple of 80.
        file.ReadSome(buffer.data(), kDVFrameSize625);
        const UInt8* frame = buffer.data();
        if (pars.samplingRate < 0) {
            int rate = -1, bits = -1;
            if (DVF_ExtractSoundPars(frame, kDVFrameSize625, rate, bits) == 0) {
                pars.samplingRate = rate;
                pars.quantisation = bits;
            }
        }
        if (pars.pal < 0) {
            int pal = DVF_IsThisPAL(frame, kDVFrameSize625);
            // Both failure codes are negative, so 0 counts as an answer and later pieces leave it
            // alone.
            if (pal >= 0) pars.pal = pal;
        }
        // Waits for sound and system, which may have been found in this same piece. Values found
        // in earlier pieces are kept.
        if (pars.samplingRate >= 0 && pars.pal >= 0 && pars.displayMode < 0) {
            DVF_DisplayMode mode = 0;
            DVF_FieldInfo field = 0;
            bool interlaced = false, notStill = false, stillField = false;
            if (DVF_GetVideoFormatInfo(frame, kDVFrameSize625, mode, interlaced, notStill, field, stillField) == 0) {
                pars.displayMode = mode;
                pars.fieldInfo = field;
                pars.interlaced = interlaced;
                pars.notStillCamera = notStill;
                pars.stillField = stillField;
            }
        }
        if (pars.samplingRate >= 0 && pars.pal >= 0 && pars.displayMode >= 0) return;
    }
    LException::Throw(kDVFormatErr);
}
