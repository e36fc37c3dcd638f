#include "src/contents/bincue/CDataBinCue.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/contents/bincue/CBinCueFilter.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr short kDiscMessages = 202;
constexpr short kNotABinImage = 1;

} // namespace

CDataBinCue::CDataBinCue() = default;

CDataBinCue::~CDataBinCue() = default;

void CDataBinCue::SelectData() { UseFSSpec(nullptr, nullptr); }

OSErr CDataBinCue::UseFSSpec(const TFSSpec* spec, void* data) {
    if (!spec) {
        TFSSpec chosen = CBinCueFilter::ChooseFile();
        return UseFSSpec(&chosen, nullptr);
    }
    CCueInfo cue;
    if (!CBinFile::IsValidBinFile(*spec, cue)) {
        SysBeep(1);
        UMessenger::ParamText(TCFString(), spec->GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kDiscMessages, kNotABinImage);
        return OSErr(kSilentErr);
    }
    long track = long(reinterpret_cast<std::intptr_t>(data));
    if (track < 1 || track > cue.GetNumTracks()) track = 1;
    fBinFile.reset();
    auto file = std::make_unique<CBinFile>(*spec, cue, track);
    file->Open(fsRdPerm);
    fBinFile = std::move(file);
    SetTrackPause(fBinFile->GetPregapSize());
    SplitPauses(fBinFile->GetPregapSize(), fBinFile->GetPostgapSize());
    return noErr;
}

Boolean CDataBinCue::RequiresFSSpec(const TFSSpec& spec) { return fBinFile && fBinFile->GetFSSpec() == spec; }

// The sectors before the next track's start that belong to its pregap lie in
// this track's stretch of the image; the recorder makes that gap itself (or
// the next track hands it on as its own pregap), and it spends sectors
// between tracks written one at a time: all of them come off every track but
// the last, which keeps its length to the image's end. Written so, every
// track starts where the image put it, and the addresses its volume holds
// still find it.
long CDataBinCue::GetNumSectors() {
    if (!fBinFile) return 0;
    long count = fBinFile->GetNumSectors();
    long track = fBinFile->GetCurrentTrack();
    if (track != fBinFile->GetNumTracks()) {
        BinTrackInfo next;
        if (fBinFile->GetCueInfo().GetTrackInfo(short(track + 1), next) == noErr)
            count -= next.index1 - next.index0;
        long overhead = 0;
        CRecorder::GetRecorderDataTrackSpacing(CRecorder::kAnyDisc, &overhead, nullptr);
        count -= overhead;
    }
    return std::max(count, 0L);
}

short CDataBinCue::GetSectorSize() {
    if (!fBinFile) return 0;
    if (fBinFile->GetTrackMode() == kBinModeMode1) return kDataSectorSize;
    return short(fBinFile->GetSectorSize());
}

void CDataBinCue::GetDescription(TCFString& name, TCFString& info, TCFString* extra) {
    name = TCFString();
    info = TCFString();
    if (extra) *extra = TCFString();
    if (!fBinFile) return;
    name = fBinFile->GetName();
    info = BytesToSmartMBString(Int64(fBinFile->GetLength()), false);
}

void CDataBinCue::ReadChunk(CChunk* chunk) {
    long want = chunk->Count();
    long count = fBinFile ? fBinFile->GetNumSectors() - chunk->FirstSector() : 0;
    if (count > want) count = want;
    if (count < 0) count = 0;
    try {
        if (count > 0) ReadSectors(chunk, count);
    } catch (...) {
        chunk->PopQueue();
        throw;
    }
    long size = chunk->SectorSize();
    std::memset(chunk->Sectors() + count * size, 0, size_t((want - count) * size));
    chunk->SetFilled(want);
    chunk->PopQueue();
}

// Only raw Mode 1 sectors can be cut down to their user data; any other
// difference between the image and what the track hands on has no
// conversion.
void CDataBinCue::ReadSectors(CChunk* chunk, long count) {
    long size = chunk->SectorSize();
    long fileSize = fBinFile->GetSectorSize();
    Int64 first = chunk->FirstSector();
    char* sectors = chunk->Sectors();
    if (size == fileSize) {
        fBinFile->Read(sectors, size * count, first * size);
        return;
    }
    if (size != kDataSectorSize || fileSize != kRawSectorSize || fBinFile->GetTrackMode() != kBinModeMode1)
        LException::Throw(paramErr);
    fBinFile->Read(sectors, kRawSectorSize * count, first * kRawSectorSize);
    for (long i = 0; i < count; ++i)
        std::memmove(sectors + i * kDataSectorSize, sectors + i * kRawSectorSize + kUserDataOffset, kDataSectorSize);
}

Boolean CDataBinCue::Open(CKavorSaver&, short) { return true; }

void CDataBinCue::Save(CKavorSaver&, short) {}

Boolean CDataBinCue::HasPregapData() { return fAllowPregap && fBinFile && fBinFile->HasPregapData(); }

void CDataBinCue::SetAllowPregapData(unsigned char allow) { fAllowPregap = allow != 0; }
