/*
 * Turns a cue sheet and its image into the tracks of a disc. ChooseData drives the work: it parses
 * the sheet into a local object, clears the old disc contents, adds one track per sheet entry, and
 * then takes over the catalogue number, the sheet and its CD-Text file. Data tracks go in ahead of
 * the audio, which is why the format questions and descriptions look at track 1. The CD-Text
 * bytes, their size and file name are kept together, reset together, and handed out by
 * GetCDTextPackData.
 */
#include "src/disc/kinds/CBinCueDisc.h"

#include "base/MacErrors.h"
#include "src/contents/bincue/CBinCueFilter.h"
#include "src/contents/bincue/CBinSoundFile.h"
#include "src/contents/bincue/CDataBinCue.h"
#include "src/contents/sound/CAudioDiscImageTrack.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/recording/cdtext/UCDText.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr short kDocumentMessages = 8101;
constexpr short kCueUnreadable = 74, kCueImageMissing = 75, kImageCueMissing = 76;

constexpr short kDiscStrings = 222;
constexpr short kAudioTracks = 4, kAudioTrack = 5, kXATracks = 6, kNoDataTrack = 9;
constexpr short kBinCueName = 32, kXATrack = 33, kDataTracks = 34, kDataTrack = 35;

TCFString Counted(long count, short item) {
    return TCFString::CFPrintf(TCFString("%d "), int(count)) + TCFString(kDiscStrings, item);
}

// Not found can mean either half of the pair. If the chosen file has a cue name, its image is
// missing; otherwise the file is the image and its sheet is missing.
void ReportParseFailure(const TFSSpec& file, SInt32 err) {
    TCFString name = file.GetName();
    short item = kCueUnreadable;
    if (err == fnfErr) item = CCueInfo::IsValidCueName(name) ? kCueImageMissing : kImageCueMissing;
    UMessenger::ParamText(name, TCFString(), TCFString(), TCFString());
    UMessenger::PostMessage(kDocumentMessages, item);
}

} // namespace

CBinCueDisc::CBinCueDisc() : CDisc(3, kDiscType, 0) {}

CBinCueDisc::~CBinCueDisc() = default;

short CBinCueDisc::GetTocType() {
    if (IsAudioDisc()) return 0;
    // A first sector larger than plain user data marks a raw track and selects 3 instead of 1.
    return NthTrack(1)->GetSectorSize() > CDataBinCue::kDataSectorSize ? 3 : 1;
}

OSErr CBinCueDisc::ChooseData(const TFSSpec* spec, void* data) {
    TFSSpec file;
    if (data)
        file = *static_cast<const TFSSpec*>(data);
    else if (spec)
        file = *spec;
    else
        file = CBinCueFilter::ChooseFile();
    // Parsing into a local object comes before anything is disposed of, so a bad sheet leaves the
    // present tracks and fCueInfo as they were.
    CCueInfo cue;
    if (SInt32 err = cue.InitWithBinOrCueFile(file)) {
        ReportParseFailure(file, err);
        LException::Throw(kSilentErr);
    }
    DisposeTracks();
    fCueInfo.Reset();
    ResetCDTextBuffer();
    SetDiscName(file.GetName().RemoveSuffix());
    for (short t = 1; t <= short(cue.GetNumTracks()); ++t) {
        // The track number itself travels in the pointer. It is never dereferenced; AddDATrack
        // casts it back to a number.
        void* track = reinterpret_cast<void*>(std::intptr_t(t));
        if (cue.GetTrackMode(t) != kBinModeAudio)
            AddXATrack(&file, track);
        else
            AddDATrack(&file, track);
    }
    unsigned char mcn[CCueInfo::kMCNLength + 1] = {0};
    cue.GetMCN(mcn);
    SetUPC(mcn);
    // Must precede ReadCDTextFile, which looks up the file name in fCueInfo and not in the local
    // cue.
    fCueInfo = cue;
    ReadCDTextFile(file);
    return noErr;
}

void CBinCueDisc::AddXATrack(const TFSSpec* spec, void* data) {
    auto content = std::make_unique<CDataBinCue>();
    if (OSErr err = content->UseFSSpec(spec, data)) LException::Throw(err);
    auto track = std::make_unique<CXATrack>(content.get());
    // The track has the content from its construction on, so the local pointer gives it up here.
    // The track in turn is released only after AddTrack returns, so it is freed if that throws.
    content.release();
    // The position is just after the existing data tracks: with 1 data and 3 audio tracks the new
    // one becomes track 2.
    AddTrack(track.get(), short(GetNumTracks() - GetNumAudioTracks() + 1));
    track.release();
}

void CBinCueDisc::AddDATrack(const TFSSpec* spec, void* data) {
    auto content = std::make_unique<CAudioDiscImageTrack>();
    auto track = std::make_unique<CCDDATrack>(content.get());
    CAudioDiscImageTrack* audio = content.release();
    audio->UseRegion(spec, long(reinterpret_cast<std::intptr_t>(data)));
    // The pauses, flags and ISRC come from the sheet through this sound file, so it can be asked
    // for only after UseRegion has set the region.
    auto* sound = dynamic_cast<CBinSoundFile*>(audio->GetSoundFile());
    if (!sound) LException::Throw(kNilObjectErr);
    audio->SetTrackPause(sound->GetPregapSize());
    audio->SplitPauses(sound->GetPregapSize(), sound->GetPostgapSize());
    track->SetPreEmphasis(sound->GetPreEmphasis());
    track->SetCopyProhibited(sound->GetCopyProhibited());
    unsigned char isrc[CTrack::kMaxISRCLength + 1] = {0};
    sound->GetISRC(isrc);
    track->SetISRC(isrc);
    // 32000 lies beyond any real track count, so the track goes to the end.
    AddTrack(track.get(), 32000);
    track.release();
}

void CBinCueDisc::ResetCDTextBuffer() {
    fCDTextData.reset();
    fCDTextFileName = TCFString();
    fCDTextSize = 0;
}

// The sheet's own reading decides which files are kept: only one beside the
// image, by its base name, made of whole packs that fit the write path.
void CBinCueDisc::ReadCDTextFile(const TFSSpec& image) {
    ResetCDTextBuffer();
    char name[CCueInfo::kTextSize] = {};
    if (!fCueInfo.GetCDTextFileName(name)) return;
    // Naming no file is normal and returns quietly above; an error in reading a named one is
    // thrown.
    if (SInt32 err = fCueInfo.ReadCDTextFile(image)) LException::Throw(err);
    long length = 0;
    const UInt8* data = fCueInfo.GetCDTextData(length);
    if (!data || length <= 0) return;
    std::unique_ptr<UInt8[]> block(new (std::nothrow) UInt8[size_t(length)]());
    if (!block) LException::Throw(kNilObjectErr);
    std::memcpy(block.get(), data, size_t(length));
    // The members are set only once the copy is complete, so a throw before this leaves them in
    // the reset state.
    fCDTextData = std::move(block);
    fCDTextSize = SInt32(length);
    fCDTextFileName = TCFString(name);
}

long CBinCueDisc::GetCDTextPackData(void* buffer) {
    if (!fCDTextData) return 0;
    // A file longer than the pack buffer would overrun the recorder's buffer.
    long size = std::min<long>(fCDTextSize, UCDText::kPackBufferSize);
    std::memcpy(buffer, fCDTextData.get(), size_t(size));
    return size;
}

CTrack* CBinCueDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

// A drive reads raw sectors back only as user data, so a raw data track
// cannot be compared.
Boolean CBinCueDisc::CanVerify() {
    // An empty disc and one that starts with audio are both comparable; otherwise the sector size
    // of track 1 decides.
    if (GetNumTracks() == 0 || NthTrack(1)->GetTrackType() == CTrack::kCDDA) return true;
    return NthTrack(1)->GetSectorSize() != CDataBinCue::kRawSectorSize;
}

short CBinCueDisc::CountDataTracks() { return short(GetNumTracks() - GetNumAudioTracks()); }

// Needs at least one data track, since track 1 must be one for its sector size to choose the
// wording.
TCFString CBinCueDisc::DataTracksText(short count) {
    bool raw = NthTrack(1)->GetSectorSize() > CDataBinCue::kDataSectorSize;
    if (raw) return Counted(count, count == 1 ? kXATrack : kXATracks);
    return Counted(count, count == 1 ? kDataTrack : kDataTracks);
}

void CBinCueDisc::GetDataDescription(TCFString& name, TCFString& info, TCFString* extra) {
    name = TCFString();
    info = TCFString();
    if (extra) *extra = TCFString();
    if (GetNumTracks() == 0) return;
    name = fCueInfo.GetDescription();
    if (!fCDTextFileName.IsEmpty()) name += TCFString("/") + fCDTextFileName;
    short audio = GetNumAudioTracks();
    short data = CountDataTracks();
    TCFString audioText = audio > 0 ? Counted(audio, audio == 1 ? kAudioTrack : kAudioTracks) : TCFString();
    // Audio text takes the main line when there is no data. On a disc with 1 data and 9 audio
    // tracks, info gets the data track and extra the 9 audio tracks.
    if (data == 0) {
        info = audioText;
        return;
    }
    info = DataTracksText(data);
    if (extra) *extra = audioText;
}

void CBinCueDisc::GetDescription(TCFString& name, TCFString& info) {
    info = TCFString();
    short data = CountDataTracks();
    if (data == 1 && dynamic_cast<CXATrack*>(NthTrack(1))) {
        TCFString trackInfo;
        // Only the track's first text is wanted; trackInfo takes the second and is dropped.
        NthTrack(1)->GetDescription(info, trackInfo, nullptr);
    } else if (data == 0) {
        info = TCFString(kDiscStrings, kNoDataTrack);
    } else if (data >= 2) {
        info = Counted(data, kXATracks);
    }
    name = TCFString(kDiscStrings, kBinCueName);
    // Appended last, because each branch above assigns info afresh.
    info += GetAudioTrackDescription();
}

OSType CBinCueDisc::GetImageFileType() { return IsAudioDisc() ? 'Sd2f' : 'GImg'; }

TCFString CBinCueDisc::GetImageFileName() { return GetDiscName(); }

// The disc's own setting alone: the image's CD-Text does not depend on the
// preferences.
Boolean CBinCueDisc::GetWriteCDText() { return fWriteCDText && IsAudioDisc(); }

// The own copy is what GetWriteCDText reads; the base class is told as well so that both hold the
// same setting.
void CBinCueDisc::SetWriteCDText(bool write) {
    fWriteCDText = write;
    CDisc::SetWriteCDText(write);
}
