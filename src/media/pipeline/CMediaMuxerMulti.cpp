/*
 * Wires queue-backed streams, their inputs and an output to one multiplexer, runs it to the end
 * and listens to its reports. The queue pairs must be set before Initialize, which hands their
 * pointers on, and Initialize must precede EncodeSelf, which uses the multiplexer unchecked. The
 * reports arrive in AddMuxerInfo, which counts bytes and sectors and fills one unit record at a
 * time. That record goes to the navigation client when the next unit starts or the run finishes.
 */
#include "src/media/pipeline/CMediaMuxerMulti.h"

#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"
#include "src/media/pipeline/CMediaMuxerDataStream.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/pipeline/CMediaMuxerOutput.h"
#include "src/media/streams/CMuxer.h"
#include "src/media/streams/CMuxerInputAC3Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Audio.h"
#include "src/media/streams/CMuxerInputMPEG1Video.h"
#include "src/media/streams/CMuxerInputPCMAudio.h"

#include <algorithm>
#include <cstring>

CMediaMuxerMulti::CMediaMuxerMulti(const TMediaSettingsSystem* settings, SInt64 total, SInt64* progress)
    : fTotal(total), fProgressCounter(progress) {
    if (settings) fSettings = *settings;
    if (fProgressCounter) *fProgressCounter = 0;
}

CMediaMuxerMulti::~CMediaMuxerMulti() {
    Finalize();
}

// Null ids count as no codes, and the count is cut to the four-byte array: 6 copies 4, -1 copies
// none.
void CMediaMuxerMulti::AddSequenceEndCodes(long count, const unsigned char* ids) {
    fSequenceEndCodeCount = ids ? std::clamp(count, 0L, 4L) : 0;
    if (fSequenceEndCodeCount > 0) std::memcpy(fSequenceEndCodes, ids, size_t(fSequenceEndCodeCount));
}

// The caller owns the result. A format outside the three cases gives null, and Initialize then
// adds no audio input. The buffer size is scaled differently for each input: 4096 is passed as 4
// for AC3 but as 32 for MPEG.
CMuxerInput* CMediaMuxerMulti::MakeAudioInput() {
    const TMediaSettingsAudio& a = fSettings.audio;
    const long packet = fSettings.mux.packetSize - a.packetPadding;
    switch (a.format) {
    case mediaSettingsAudioFormat_LPCM:
        return new CMuxerInputPCMAudio(fAudioStream.get(), a.sampleRate, a.channels, 16);
    case mediaSettingsAudioFormat_AC3:
        return new CMuxerInputAC3Audio(fAudioStream.get(), 0xBD, 1, a.stdBufferSize / 1024, packet, a.packetPadding);
    case mediaSettingsAudioFormat_MPEG:
        return new CMuxerInputMPEG1Audio(fAudioStream.get(), 0xC0, 0, a.stdBufferSize / 128, packet, a.packetPadding);
    default:
        return nullptr;
    }
}

OSStatus CMediaMuxerMulti::Initialize() {
    const TMediaSettingsVideo& v = fSettings.video;
    const TMediaSettingsMux& m = fSettings.mux;
    // Built from the streams upward, because each input takes a raw pointer to its stream and the
    // multiplexer takes raw pointers to the inputs and the output.
    fVideoStream = std::make_unique<CMediaMuxerDataStream>(fSources[kVideoSlot], kVideoStreamCapacity);
    // An empty audio slot is allowed and leaves the stream with video alone.
    if (fSources[kAudioSlot])
        fAudioStream = std::make_unique<CMediaMuxerDataStream>(fSources[kAudioSlot], kAudioStreamCapacity);
    fVideoInput = std::make_unique<CMuxerInputMPEG1Video>(fVideoStream.get(), v.streamID, 1, v.stdBufferSize / 1024,
                                                          true, m.sequenceHeaderStartsSector != 0, m.packetSize, 0);
    if (fAudioStream) fAudioInput.reset(MakeAudioInput());
    fOutput = std::make_unique<CMediaMuxerOutput>(fDst);
    fMuxer = std::make_unique<CMuxer>(m.muxRate / 8, m.sectorSize);
    fMuxer->AddInput(fVideoInput.get());
    if (fAudioInput) fMuxer->AddInput(fAudioInput.get());
    fMuxer->SetOutput(fOutput.get());
    fMuxer->SetInfoClient(this);
    fMuxer->SetWriteEmptySectors(m.writeEmptySectors != 0);
    fMuxer->SetUseNavPacks(m.useNavPacks != 0);
    // Every version other than 1 selects MPEG-2, an unset 0 included.
    fMuxer->SetMPEGFormat(m.mpegVersion != 1 ? muxerFormat_MPEG2 : muxerFormat_MPEG1);
    fMuxer->SetMaxOverrunsPerSecond(kMaxOverrunsPerSecond);
    // The end codes, the system header flag and the ISO end code override are handed over here, so
    // their setters have an effect only when called before Initialize.
    fMuxer->AddSequenceEndCodes(fSequenceEndCodeCount, fSequenceEndCodes);
    fMuxer->SetDoSystemHeader(fDoSystemHeader);
    // Only a positive override replaces the preset's value; zero or less leaves the preset in
    // force.
    fMuxer->SetDoISOEndCode(fISOEndCodeOverride > 0 ? fISOEndCodeOverride : m.isoEndCode);
    fMuxer->SetMaxSCRDistance(m.maxSCRDistance);
    return 0;
}

// The multiplexer runs only if Prepare answers 0. A thrown LException becomes the result code, and
// fDone is set after it just as after a normal end; other exceptions pass through to the caller.
OSStatus CMediaMuxerMulti::EncodeSelf() {
    SetThreadName("CMediaMuxerMulti");
    fLastInfoType = MuxerInfoType(0);
    OSStatus result = 0;
    try {
        result = OSStatus(fMuxer->Prepare(0, 0));
        if (result == 0) result = OSStatus(fMuxer->Mux());
    } catch (const LException& failure) {
        result = failure.GetErrorCode();
    }
    fDone = true;
    return result;
}

// Users go before what they point to: the multiplexer first, then the output and inputs, the
// streams last. Resetting an empty pointer does nothing, so the destructor may call this again
// after an earlier Finalize.
void CMediaMuxerMulti::Finalize() {
    fMuxer.reset();
    fOutput.reset();
    fAudioInput.reset();
    fVideoInput.reset();
    fAudioStream.reset();
    fVideoStream.reset();
}

// The old unit is handed over first, since that call also clears the record; fields set before it
// would be lost.
void CMediaMuxerMulti::StartUnit(SInt64 scr, SInt64 scrExtension) {
    CheckCurrentNV_PCK();
    fCurrentUnit.startSector = fSectorCounter;
    fCurrentUnit.scr = scr;
    fCurrentUnit.scrExtension = SInt32(scrExtension);
}

// Zero stands for a time not yet set. The start times keep the smallest value because pictures
// need not arrive in display order: 9000, 6000, 12000 leaves 6000. The sequence end is the end of
// its last picture, so pts 90000 with duration 3003 gives 93003.
void CMediaMuxerMulti::NoteTimes(long flags, SInt64 pts, long duration) {
    if (!(flags & muxerInfoFlag_HasPTS)) return;
    if (flags & muxerInfoFlag_Video && (fCurrentUnit.videoStartTime == 0 || pts < fCurrentUnit.videoStartTime))
        fCurrentUnit.videoStartTime = pts;
    if (flags & muxerInfoFlag_Audio && (fCurrentUnit.audioStartTime == 0 || pts < fCurrentUnit.audioStartTime))
        fCurrentUnit.audioStartTime = pts;
    if (flags & muxerInfoFlag_Video && flags & muxerInfoFlag_SequenceEnd) fCurrentUnit.sequenceEndTime = pts + duration;
}

// For sector and end reports the order matters: a new unit is opened first, then times and sector
// marks are noted in it, and only then is the sector counted. The marks therefore hold the
// zero-based number of the sector being reported.
void CMediaMuxerMulti::AddMuxerInfo(MuxerInfoType type, long bytes, long, SInt64 scr, SInt64 scrExtension, SInt64,
                                    SInt64 pts, long duration, long flags) {
    switch (type) {
    case muxerInfoType_MuxStarted:
        fSectorCounter = 0;
        fCurrentUnit = NV_PCK_Info{};
        if (fProgressCounter) *fProgressCounter = 0;
        break;
    case muxerInfoType_MuxFinished:
        CheckCurrentNV_PCK();
        break;
    case muxerInfoType_MuxNewSector:
    case muxerInfoType_MuxEndInfo: {
        bool navSlot = flags & muxerInfoFlag_MissingNavPack;
        bool keyFrameWithoutNavPacks = flags & muxerInfoFlag_KeyFrame && fSettings.mux.useNavPacks == 0;
        // Only the first of several end reports in a row opens a unit; fLastInfoType, updated at
        // the bottom, tells them apart.
        bool firstEnd = type == muxerInfoType_MuxEndInfo && fLastInfoType != muxerInfoType_MuxEndInfo;
        if (navSlot || keyFrameWithoutNavPacks || firstEnd) StartUnit(scr, scrExtension);
        NoteTimes(flags, pts, duration);
        if (flags & muxerInfoFlag_Video && flags & muxerInfoFlag_PictureTypeChange) {
            // A change at the very start of a sector means the previous sector ended the picture:
            // at counter 12 the mark is 11, otherwise 12. It goes into the first of the three
            // fields that is still zero, and further changes in the unit are ignored.
            SInt32 sector = fSectorCounter - (flags & muxerInfoFlag_PictureTypeChangeAtStart ? 1 : 0);
            for (SInt32* end : {&fCurrentUnit.refEndSector1, &fCurrentUnit.refEndSector2, &fCurrentUnit.refEndSector3})
                if (*end == 0) {
                    *end = sector;
                    break;
                }
        }
        if (flags & muxerInfoFlag_GOPAudioStart) fCurrentUnit.audioSyncSector = fSectorCounter;
        break;
    }
    }
    if (fProgressCounter) *fProgressCounter += bytes;
    // Reports without bytes can still mark times or open a unit, but they take no sector number.
    if ((type == muxerInfoType_MuxNewSector || type == muxerInfoType_MuxEndInfo) && bytes > 0) {
        ++fSectorCounter;
        ++fCurrentUnit.sectorCount;
    }
    fLastInfoType = type;
    if (fProgress && fProgressCounter) fProgress->ProgressChanged(*fProgressCounter, fTotal);
}

// A record with neither a video nor an audio start time above zero is dropped, as at the start of
// a run. The record is cleared whether or not it was delivered, so none is handed over twice.
void CMediaMuxerMulti::CheckCurrentNV_PCK() {
    if ((fCurrentUnit.videoStartTime > 0 || fCurrentUnit.audioStartTime > 0) && fNavClient)
        fNavClient->PutNV_PCK_Info(fCurrentUnit);
    fCurrentUnit = NV_PCK_Info{};
}

bool CMediaMuxerMulti::GetNV_PCK_Data(unsigned char* sector) {
    return fNavClient ? fNavClient->GetNV_PCK_Data(sector) : false;
}
