/*
 * Builds the multiplexed stream slot by slot at a constant rate. Prepare sets the clock, start-up
 * delay and buffers and must run before Mux, whose loop picks the input with the earliest decoding
 * time, gathers its bytes into a Packet and lays out headers, payload and padding in
 * fSectorBuffer. Emit then reports the sector and passes it to the output. MuxLoop advances the
 * shared clock fSCR by fSectorTime per slot, even when nothing was written. Nonzero results end
 * the loop, and Mux turns an LException into one.
 */
#include "src/media/streams/CMuxer.h"

#include "src/foundation/core/LException.h"
#include "src/media/streams/CMuxerInput.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerInputPCMAudio.h"
#include "src/media/streams/CMuxerOutput.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr SInt32 kTooManyLatePackets = -18771;
constexpr long kNavPackBytes = 2048;
} // namespace

// What one data packet carries, gathered before it is written.
struct CMuxer::Packet {
    long payload = 0;
    // The value of the packet's length field: header bytes after that field, payload and stuffing
    // together.
    long used = 0;
    long stuffing = 0;
    bool pstd = false;
    bool hasDTS = false, hasPTS = false;
    SInt64 dts = 0, pts = 0, notedPTS = 0;
    long accessUnits = 0;
    long pointer = -1;
    long frameNumber = 0;
    long subHeader = 0;
    long flags = 0;
    long duration = 0;
    bool keyFrame = false, sceneChange = false, sequenceEnd = false, startedUnit = false;
};

// Writes 36 bits, a marker after each piece. A stamp of 90000 splits into 0, 2 and 24464, as 2 x
// 32768 + 24464 = 90000; bits above the 33rd are masked off.
void OutputTimeStamp(BitIO& io, SInt64 stamp) {
    io.PutBits(3, static_cast<unsigned long>((stamp >> 30) & 7));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>((stamp >> 15) & 0x7FFF));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(stamp & 0x7FFF));
    io.PutBits(1, 1);
}

CMuxer::CMuxer(long bytesPerSecond, long sectorBytes)
    : fSectorTime(0), fBytesPerSecond(bytesPerSecond) {
    // Counting sectors per 100 seconds keeps two decimals of the rate in integer arithmetic. For
    // 176400 bytes per second and 2352-byte sectors this gives 7500, and 2700000000 / 7500 =
    // 360000 ticks, a 75th of a second.
    long sectorsPer100Seconds = sectorBytes > 0 ? bytesPerSecond * 100 / sectorBytes : 0;
    fSectorTime = sectorsPer100Seconds > 0 ? SInt64(2700000000) / sectorsPer100Seconds : 0;
}

// Replaces any earlier list; a count of 6 keeps the first 4 ids.
void CMuxer::AddSequenceEndCodes(long count, const unsigned char* ids) {
    fSequenceEndCodes.assign(ids, ids + std::clamp(count, 0L, 4L));
}

long CMuxer::Prepare(SInt64 startTime, SInt64 firstDecodeTime) {
    fBufferSize = 2048;
    fSCR = CSCR27m(startTime * 300);
    long fill = 0;
    for (CMuxerInput* input : fInputs) {
        fBufferSize = std::max(fBufferSize, input->GetSectorSize() + input->GetPaddingSize());
        // Estimates the sectors that fill this input's decoder buffer, rounded up, plus a fifth in
        // reserve. With 2048-byte sectors and 46080 free bytes, room is 2028, n is 23 and fill
        // grows by 23 + 4 = 27.
        long room = std::max(1L, input->GetSectorSize() - 20);
        long n = (input->GetBytesAvailableInStdBuffer() + room - 1) / room;
        fill += n + n / 5;
    }
    fSCRDelay = firstDecodeTime == 0 ? CSCR27m(fSCR.Get27m() + (fill + 2) * fSectorTime) : CSCR27m(firstDecodeTime * 300);
    // The look-ahead limit must cover the start-up delay, or MuxLoop would hold back data whose
    // decoding time lies that far ahead.
    fMaxSCRDistance = std::max(fMaxSCRDistance, fSCRDelay.Get90k());
    for (CMuxerInput* input : fInputs) input->AddSCRDelay(fSCRDelay.Get90k());
    try {
        for (CMuxerInput* input : fInputs)
            if (long result = input->Prepare()) return result;
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    fSectorBuffer.assign(static_cast<size_t>(fBufferSize), 0);
    fPacketBuffer.assign(static_cast<size_t>(fBufferSize + 4), 0);
    fLastNavPack = CSCR27m(0);
    return 0;
}

void CMuxer::Report(MuxerInfoType type, long bytes, long streamID, SInt64 dts, SInt64 pts, long duration, long flags) {
    if (fInfoClient)
        fInfoClient->AddMuxerInfo(type, bytes, streamID, fSCR.Get90k(), fSCR.Get90kExt(), dts, pts, duration, flags);
}

// Reports with the clock of the current slot, so callers advance fSCR only afterwards. Without an
// output the result is 0 and the client still gets its report.
long CMuxer::Emit(long bytes, long streamID, SInt64 dts, SInt64 pts, long duration, long flags) {
    Report(muxerInfoType_MuxNewSector, bytes, streamID, dts, pts, duration, flags);
    return fOutput ? fOutput->PutData(fSectorBuffer.data(), bytes) : 0;
}

long CMuxer::Mux() {
    fLastPictureType = 0;
    Report(muxerInfoType_MuxStarted, 0, 0, 0, 0, 0, 0);
    long result = 0;
    try {
        result = MuxLoop();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    if (result == 0) Finalize();
    return result;
}

// Passes over inputs that are finished or need no data. On equal decoding times the strict
// comparison keeps the input added first; nullptr means that no input qualifies.
CMuxerInput* CMuxer::ChooseInput() {
    CMuxerInput* chosen = nullptr;
    SInt64 best = 0;
    for (CMuxerInput* input : fInputs) {
        if (input->IsFinished() || !input->GetStdBufferNeedsData()) continue;
        SInt64 dts = input->GetCurrentDTS();
        if (!chosen || dts < best) {
            chosen = input;
            best = dts;
        }
    }
    return chosen;
}

long CMuxer::MuxLoop() {
    long result = 0;
    auto keep = [&result](long r) {
        if (result == 0) result = r;
    };
    if (fDoSystemHeader) {
        // MPEG-1 gets a header sector for each input, MPEG-2 a single one for all inputs, and none
        // when navigation packs are in use.
        for (CMuxerInput* input : fInputs) {
            if (!IsMPEG1()) continue;
            CMuxerInput* one[] = {input};
            keep(WriteSystemHeaderSector(one, 1));
            fSCR += fSectorTime;
            if (result) return result;
        }
        if (!IsMPEG1() && !fUseNavPacks && !fInputs.empty()) {
            keep(WriteSystemHeaderSector(fInputs.data(), static_cast<long>(fInputs.size())));
            fSCR += fSectorTime;
        }
    }
    while (result == 0) {
        // Comes before the choice, which depends on what the decoder buffers still hold at the
        // current clock.
        for (CMuxerInput* input : fInputs) input->CleanupStdBuffer(fSCR.Get90k());
        bool allFinished = std::all_of(fInputs.begin(), fInputs.end(), [](CMuxerInput* i) { return i->IsFinished(); });
        if (allFinished) break;
        CMuxerInput* chosen = ChooseInput();
        if (chosen) {
            SInt64 dts = chosen->GetCurrentDTS();
            // Late data still goes out but is counted; data too far ahead waits. With the clock at
            // 90000 and a distance of 30000, a decoding time of 120000 may go, 120001 may not.
            if (dts < fSCR.Get90k())
                DoBufferOverrun();
            else if (dts > fSCR.Get90k() + fMaxSCRDistance)
                chosen = nullptr;
        }
        if (fUseNavPacks && chosen) {
            // A pack is due after a full second, or before a video key frame of which nothing was
            // sent yet. It takes its own slot, and the chosen input's data follows in the next
            // one.
            bool due = (fSCR - fLastNavPack).Get90k() >= 90000 ||
                       (chosen->IsVideo() && chosen->FrameIsKeyFrame() && chosen->FrameIsVirgin());
            if (due) {
                // The cast relies on type 2 meaning this class. GatherPayload uses the stored time
                // to open an audio packet at the group's start; 0 means there is nothing to align.
                auto* video = chosen->GetInputType() == 2 ? static_cast<CMuxerInputMPEG1Video*>(chosen) : nullptr;
                fNavGOPStart = video ? video->GetGOPStartTime() : 0;
                fLastNavPack = fSCR;
                keep(WriteNavPack());
                fSCR += fSectorTime;
                if (result) break;
            }
        }
        if (chosen)
            keep(WriteDataSector(chosen));
        else if (fWriteEmptySectors)
            keep(WriteEmptySector(0));
        fSCR += fSectorTime;
    }
    if (result) return result;
    for (unsigned char id : fSequenceEndCodes) {
        keep(WriteSequenceEndCodeSector(id));
        fSCR += fSectorTime;
    }
    for (long i = 0; i < fISOEndCodeCount; ++i) {
        keep(WriteISOEndCodeSector());
        fSCR += fSectorTime;
    }
    return result;
}

// The window restarts once more than 90000 ticks, one second, have passed since it began. With the
// default limit of 0 the first late packet already throws.
void CMuxer::DoBufferOverrun() {
    if ((fSCR - fOverrunWindow).Get90k() > 90000) {
        fOverrunWindow = fSCR;
        fOverrunCount = 0;
    }
    fOverrunCount += 1;
    if (fOverrunCount > fMaxOverrunsPerSecond) LException::Throw(kTooManyLatePackets);
}

// Sends closing times for each input that is video (flags 0x4 + 0x3 = 0x7) or audio (0x8 + 0x3 =
// 0xB), then the end of the run.
void CMuxer::Finalize() {
    if (!fInfoClient) return;
    for (CMuxerInput* input : fInputs) {
        long bits = (input->IsVideo() ? 0x4 : 0) + (input->IsAudio() ? 0x8 : 0);
        if (bits)
            Report(muxerInfoType_MuxEndInfo, 0, input->GetStreamID(), input->GetEndDTS(), input->GetEndPTS(), 0,
                   bits + 0x3);
    }
    fInfoClient->AddMuxerInfo(muxerInfoType_MuxFinished, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The rate field counts 50 bytes per second, rounded up: 176400 gives 3528, 176401 gives 3529. The
// layout takes 12 bytes in MPEG-1 and 14 plus stuffing in MPEG-2; PackHeaderSize and GatherPayload
// depend on these sizes.
void CMuxer::GeneratePackHeader(BitIO& io, long stuffing) {
    SInt64 base = fSCR.Get90k();
    unsigned long rate = static_cast<unsigned long>((fBytesPerSecond + 49) / 50);
    io.PutUInt32(0x000001BA);
    io.PutBits(IsMPEG1() ? 4 : 2, IsMPEG1() ? 2 : 1);
    OutputTimeStamp(io, base);
    if (IsMPEG1()) {
        io.PutBits(1, 1);
        io.PutBits(22, rate);
        io.PutBits(1, 1);
        return;
    }
    io.PutBits(9, static_cast<unsigned long>(fSCR.Get90kExt()));
    io.PutBits(1, 1);
    io.PutBits(22, rate);
    io.PutBits(2, 3);
    io.PutBits(5, 0x1F);
    io.PutBits(3, static_cast<unsigned long>(stuffing & 7));
    for (long i = 0; i < (stuffing & 7); ++i) io.PutByte(0xFF);
}

// Fills exactly size bytes, 6 of them start code and length, so size 100 stores 94. A size of 7 or
// less writes nothing, which is why GatherPayload turns such gaps into header stuffing.
void CMuxer::GeneratePaddingPacket(BitIO& io, long size) {
    if (size <= 7) return;
    io.PutUInt32(0x000001BE);
    io.PutUInt16(static_cast<unsigned short>(size - 6));
    long written = 6;
    if (size % 2 == 0) {
        io.PutByte(0xFF);
        ++written;
    }
    io.PutByte(IsMPEG1() ? 0x0F : 0xFF);
    ++written;
    for (; written < size; ++written) io.PutByte(0xFF);
}

// count must be at least 1, because the first input sets the sector size.
long CMuxer::WriteSystemHeaderSector(CMuxerInput** inputs, long count) {
    long sectorSize = inputs[0]->GetSectorSize(), padding = inputs[0]->GetPaddingSize();
    std::memset(fSectorBuffer.data(), 0, static_cast<size_t>(sectorSize + padding));
    BitIO io(fSectorBuffer.data(), static_cast<unsigned long>(sectorSize));
    GeneratePackHeader(io, 0);
    long audio = 0, video = 0;
    for (long i = 0; i < count; ++i) {
        if (inputs[i]->IsAudio() && inputs[i]->GetInputType() == 3) ++audio;
        if (inputs[i]->IsVideo()) ++video;
    }
    io.PutUInt32(0x000001BB);
    // Six fixed bytes follow the length field, then three per stream: two inputs give 12.
    io.PutUInt16(static_cast<unsigned short>(6 + 3 * count));
    io.PutBits(1, 1);
    io.PutBits(22, static_cast<unsigned long>((fBytesPerSecond + 49) / 50));
    io.PutBits(1, 1);
    io.PutBits(6, static_cast<unsigned long>(audio));
    io.PutBits(1, 0); // fixed
    io.PutBits(1, 1); // constrained
    io.PutBits(1, 1); // audio lock
    io.PutBits(1, 1); // video lock
    io.PutBits(1, 1);
    io.PutBits(5, static_cast<unsigned long>(video));
    io.PutBits(1, 1);
    io.PutBits(7, 0x7F);
    for (long i = 0; i < count; ++i) {
        io.PutByte(static_cast<unsigned char>(inputs[i]->GetStreamID()));
        io.PutBits(2, 3);
        io.PutBits(1, static_cast<unsigned long>(inputs[i]->GetSTDBufferScale()));
        io.PutBits(13, static_cast<unsigned long>(inputs[i]->GetSTDBufferSize()));
    }
    GeneratePaddingPacket(io, sectorSize - static_cast<long>(io.GetBytePosition()));
    return Emit(sectorSize + padding, 0, 0, 0, 0, muxerInfoFlag_SystemHeader);
}

long CMuxer::WriteEmptySector(long flags) {
    std::memset(fSectorBuffer.data(), 0, static_cast<size_t>(fBufferSize));
    BitIO io(fSectorBuffer.data(), static_cast<unsigned long>(fBufferSize));
    GeneratePackHeader(io, 0);
    GeneratePaddingPacket(io, fBufferSize - static_cast<long>(io.GetBytePosition()));
    return Emit(fBufferSize, 0, 0, 0, 0, flags);
}

// The client writes the pack straight into fSectorBuffer. If it cannot, or there is no client, a
// flagged empty sector takes the slot.
long CMuxer::WriteNavPack() {
    if (!fInfoClient || fBufferSize < kNavPackBytes || !fInfoClient->GetNV_PCK_Data(fSectorBuffer.data()))
        return WriteEmptySector(muxerInfoFlag_MissingNavPack);
    return Emit(kNavPackBytes, 0, 0, 0, 1024, 0);
}

long CMuxer::WriteSequenceEndCodeSector(unsigned char streamID) {
    std::memset(fSectorBuffer.data(), 0, static_cast<size_t>(fBufferSize));
    BitIO io(fSectorBuffer.data(), static_cast<unsigned long>(fBufferSize));
    GeneratePackHeader(io, 0);
    io.PutBits(24, 1);
    io.PutByte(streamID);
    if (IsMPEG1()) {
        // The length covers one header byte plus the four-byte end code in MPEG-1, three plus four
        // in MPEG-2.
        io.PutUInt16(5);
        io.PutByte(0x0F);
    } else {
        io.PutUInt16(7);
        io.PutByte(0x81);
        io.PutByte(0x00);
        io.PutByte(0x00);
    }
    io.PutUInt32(0x000001B7);
    GeneratePaddingPacket(io, fBufferSize - static_cast<long>(io.GetBytePosition()));
    return Emit(fBufferSize, 0, 0, 0, 0, 0);
}

long CMuxer::WriteISOEndCodeSector() {
    std::memset(fSectorBuffer.data(), 0, static_cast<size_t>(fBufferSize));
    BitIO io(fSectorBuffer.data(), static_cast<unsigned long>(fBufferSize));
    GeneratePackHeader(io, 0);
    // Leaves the last four bytes for the end code: 2048 bytes in MPEG-2 give 2048 - 14 - 4 = 2030.
    GeneratePaddingPacket(io, fBufferSize - PackHeaderSize() - 4);
    io.PutUInt32(0x000001B9);
    return Emit(fBufferSize, 0, 0, 0, 0, 0);
}

// Collects payload in passes. Each pass works out the header bytes it would add, reads data, and
// only then commits stamps and sizes, so a pass that yields no data adds nothing to the packet's
// length. A 2048-byte MPEG-2 video sector with buffer field, PTS and DTS holds at most 2048 - 20 -
// 3 - 3 - 10 = 2012 bytes of payload.
void CMuxer::GatherPayload(CMuxerInput* input, Packet& packet) {
    const bool mpeg1 = IsMPEG1();
    // Deducts the pack header and the packet's 6 bytes of start code and length.
    const long room0 = input->GetSectorSize() - (mpeg1 ? 18 : 20);
    const long maxPayload = input->GetMaxPacketDataLength();
    long type = input->GetInputType();
    packet.subHeader = type == 4 ? 4 : type == 5 ? 7 : 0;
    const long h = packet.subHeader;
    long room = std::min(room0, input->GetBytesAvailableInStdBuffer());
    // MPEG-1 needs one byte for 0x0F, MPEG-2 three for flags and header length; the sub-header
    // comes on top.
    long overhead = (mpeg1 ? 1 : 3) + h;
    long round = 0;
    bool first = true, chargeHeader = false;
    for (;;) {
        bool roundPSTD = false, roundDTS = false, roundPTS = false, started = false, setPointer = false;
        SInt64 roundDTSValue = 0, roundPTSValue = 0;
        if (round == 0 && input->GetNeedsStdBuffer() && !packet.pstd) {
            overhead += mpeg1 ? 2 : 3;
            roundPSTD = true;
        }
        if (input->FrameIsVirgin()) {
            bool forced = false;
            // The first audio frame at or after the group's start has to open a packet. If data
            // was already gathered, this packet ends and fNavGOPStart stays set until the next one
            // begins with that frame.
            if (input->IsAudio() && fNavGOPStart != 0 && input->GetNextDataPTS() >= fNavGOPStart) {
                if (first) {
                    fNavGOPStart = 0;
                    packet.flags |= muxerInfoFlag_GOPAudioStart;
                }
                forced = true;
            }
            if ((input->FrameNeedsNewSector() || forced) && !first) break;
            packet.keyFrame |= input->FrameIsKeyFrame();
            packet.sceneChange |= input->FrameHasSceneChange();
            packet.sequenceEnd |= input->FrameHasSequenceEnd();
            packet.duration = input->GetCurrentDuration();
            packet.accessUnits += 1;
            started = true;
            if (packet.pointer < 0) {
                // Counts from the last byte of the pointer field. A frame at payload offset 0
                // gives 0 + 4 - 3 = 1 for type 4 and 0 + 7 - 3 = 4 for type 5.
                packet.pointer = packet.payload + h - 3;
                packet.frameNumber = input->GetFrameCount();
                chargeHeader = setPointer = true;
            }
        }
        // A frame counted above that gets no byte in this packet must leave its unit count and
        // pointer.
        auto undoStart = [&]() {
            if (started) packet.accessUnits = std::max(0L, packet.accessUnits - 1);
            if (setPointer) packet.pointer = -1;
        };
        if (input->GetDistanceToFrameStartOffset() >= 0) {
            if (input->FrameNeedsDTS() && round == 0 && !packet.hasDTS) {
                overhead += 5;
                roundDTS = true;
                roundDTSValue = input->GetNextDataDTS();
            }
            if (input->FrameNeedsPTS() && round == 0 && !packet.hasPTS) {
                // A PTS takes five bytes, but in MPEG-1 it replaces the 0x0F byte already counted.
                overhead += mpeg1 ? 4 : 5;
                roundPTS = true;
                roundPTSValue = input->GetNextDataPTS();
            }
            if (room <= overhead + 1) {
                undoStart();
                break;
            }
            round += 1;
        }
        if (room <= overhead) {
            undoStart();
            break;
        }
        room -= overhead;
        long n = std::min(room, maxPayload - packet.payload);
        if (n <= 0) {
            undoStart();
            break;
        }
        long k = input->GetIPBFrameType();
        if (k > 0 && k != fLastPictureType) {
            // A change away from type 3 is remembered but not flagged. The remembered type carries
            // over from packet to packet.
            if (fLastPictureType != 3) {
                packet.flags |= muxerInfoFlag_PictureTypeChange;
                if (first) packet.flags |= muxerInfoFlag_PictureTypeChangeAtStart;
            }
            fLastPictureType = k;
        }
        if (input->IsVideo() && input->GetTemporalReference() == 0) packet.notedPTS = input->GetNextDataPTS();
        input->GetNextData(fPacketBuffer.data() + packet.payload, n);
        if (n <= 0) {
            undoStart();
            break;
        }
        if (roundPSTD) packet.pstd = true;
        if (roundDTS) {
            packet.hasDTS = true;
            packet.dts = roundDTSValue;
        }
        if (roundPTS) {
            packet.hasPTS = true;
            packet.pts = roundPTSValue;
        }
        if (started) packet.startedUnit = true;
        input->AddToStdBuffer(n + (chargeHeader ? h : 0), input->GetCurrentDTS());
        packet.used += overhead + n;
        room -= n;
        packet.payload += n;
        first = false;
        if (room < 5) break;
        overhead = 0;
    }
    // A gap of up to 7 bytes is too small for a padding packet and becomes stuffing. An odd larger
    // gap in MPEG-1 gives up one byte, so 9 turns into 1 + 8.
    long stuffing = room0 - packet.used;
    if (stuffing > 7) stuffing = (mpeg1 && stuffing % 2 == 1) ? 1 : 0;
    packet.stuffing = std::max(0L, stuffing);
    packet.used += packet.stuffing;
}

// Must write exactly the header bytes GatherPayload counted in used, or length field and padding
// no longer match. MPEG-1 puts stuffing first, MPEG-2 last; a DTS appears only beside a PTS.
void CMuxer::WritePacketHeader(BitIO& io, CMuxerInput* input, const Packet& packet) {
    io.PutBits(24, 1);
    io.PutByte(static_cast<unsigned char>(input->GetStreamID()));
    io.PutUInt16(static_cast<unsigned short>(packet.used));
    auto putSTD = [&]() {
        io.PutBits(2, 1);
        io.PutBits(1, static_cast<unsigned long>(input->GetSTDBufferScale()));
        io.PutBits(13, static_cast<unsigned long>(input->GetSTDBufferSize()));
    };
    auto putStamps = [&]() {
        if (packet.hasPTS && packet.hasDTS) {
            io.PutBits(4, 3);
            OutputTimeStamp(io, packet.pts);
            io.PutBits(4, 1);
            OutputTimeStamp(io, packet.dts);
        } else if (packet.hasPTS) {
            io.PutBits(4, 2);
            OutputTimeStamp(io, packet.pts);
        }
    };
    if (IsMPEG1()) {
        for (long i = 0; i < packet.stuffing; ++i) io.PutByte(0xFF);
        if (packet.pstd) putSTD();
        putStamps();
        if (!packet.hasPTS) io.PutByte(0x0F);
    } else {
        io.PutBits(2, 2);
        io.PutBits(2, 0); // not scrambled
        io.PutBits(1, 0); // priority
        io.PutBits(1, 0); // alignment
        io.PutBits(1, 0); // copyright
        io.PutBits(1, 1); // original
        io.PutBits(1, packet.hasPTS);
        io.PutBits(1, packet.hasPTS && packet.hasDTS);
        io.PutBits(5, 0);
        io.PutBits(1, packet.pstd);
        long length = packet.stuffing + (packet.pstd ? 3 : 0) + (packet.hasPTS ? 5 : 0) +
                      (packet.hasPTS && packet.hasDTS ? 5 : 0);
        io.PutByte(static_cast<unsigned char>(length));
        putStamps();
        if (packet.pstd) {
            io.PutBits(4, 1); // only the P-STD field
            io.PutBits(3, 7);
            io.PutBits(1, 0);
            putSTD();
        }
        for (long i = 0; i < packet.stuffing; ++i) io.PutByte(0xFF);
    }
    long type = input->GetInputType();
    if (type == 4) {
        io.PutByte(0x80);
        io.PutByte(static_cast<unsigned char>(packet.accessUnits));
        io.PutUInt16(static_cast<unsigned short>(std::max(0L, packet.pointer)));
    } else if (type == 5) {
        auto* pcm = static_cast<CMuxerInputPCMAudio*>(input);
        long pointer = packet.accessUnits == 0 ? 0 : std::max(0L, packet.pointer);
        io.PutByte(0xA0);
        io.PutByte(static_cast<unsigned char>(packet.accessUnits));
        io.PutUInt16(static_cast<unsigned short>(pointer));
        io.PutBits(3, 0); // emphasis, mute, reserved
        // Frame numbers cycle through 0 to 19: frames 1 and 21 both give 0, and a count of 0 gives
        // 19.
        io.PutBits(5, static_cast<unsigned long>(((packet.frameNumber - 1) % 20 + 20) % 20));
        // Maps 16, 20 and 24 bits to 0, 1 and 2; below, 48000 Hz becomes 0 and 96000 Hz 1.
        io.PutBits(2, static_cast<unsigned long>((pcm->GetBitsPerSample() - 16) / 4));
        io.PutBits(2, static_cast<unsigned long>(pcm->GetHz() / 48000 - 1));
        io.PutBits(1, 0);
        io.PutBits(3, static_cast<unsigned long>(pcm->GetChannels() - 1));
        io.PutByte(0x80);
    }
}

// Uses the input's own sector size, so inputs may differ. The padding beyond it stays zero but is
// emitted with the sector.
long CMuxer::WriteDataSector(CMuxerInput* input) {
    Packet packet;
    GatherPayload(input, packet);
    // Nothing fitted (the buffer model left too little room): the slot stays empty.
    if (packet.payload == 0) return WriteEmptySector(0);
    long sectorSize = input->GetSectorSize(), padding = input->GetPaddingSize();
    std::memset(fSectorBuffer.data(), 0, static_cast<size_t>(sectorSize + padding));
    BitIO io(fSectorBuffer.data(), static_cast<unsigned long>(sectorSize));
    GeneratePackHeader(io, 0);
    WritePacketHeader(io, input, packet);
    io.PutBytes(fPacketBuffer.data(), static_cast<unsigned long>(packet.payload));
    GeneratePaddingPacket(io, sectorSize - static_cast<long>(io.GetBytePosition()));

    SInt64 dts = packet.hasDTS ? packet.dts : 0;
    // A video packet without a PTS reports the noted one, though its header carries none.
    SInt64 pts = packet.hasPTS ? packet.pts : (input->IsVideo() ? packet.notedPTS : 0);
    long flags = packet.flags | (input->IsVideo() ? muxerInfoFlag_Video : 0) | (input->IsAudio() ? muxerInfoFlag_Audio : 0);
    if (dts > 0) flags |= muxerInfoFlag_HasDTS;
    if (pts > 0) flags |= muxerInfoFlag_HasPTS;
    if (packet.sequenceEnd) flags |= muxerInfoFlag_SequenceEnd;
    if (packet.keyFrame && dts > 0 && pts > 0)
        flags |= muxerInfoFlag_KeyFrame | (packet.sceneChange ? muxerInfoFlag_SceneChange : 0);
    if (packet.startedUnit && pts > 0) flags |= muxerInfoFlag_AccessUnitStart;
    return Emit(sectorSize + padding, input->GetStreamID(), dts, pts, packet.startedUnit ? packet.duration : 0, flags);
}
