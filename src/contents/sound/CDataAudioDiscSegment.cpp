#include "src/contents/sound/CDataAudioDiscSegment.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/compilations/UGreatestHits.h"
#include "src/audio/extraction/AudioFades.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "src/audio/titles/UCDDB.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/builders/hfs/UHFS.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/ui/UTCLIconServices.h"
#include "text/StringCompare.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The document record's fields.
enum : long {
    kDiscAt = 0,
    kTrackAt = 6,
    kStrippedAt = 8,
    kAudioIndexAt = 10,
    kStartAt = 12,
    kEndAt = 16,
    kPauseAt = 20,
    kCDTitleIDAt = 24,
    kTitleAt = 60,
};
constexpr UInt8 kMaxTitle = 63;

// The dragged region's fields.
enum : long { kFlavorDiscAt = 8, kFlavorStartAt = 12, kFlavorEndAt = 16, kFlavorTrackAt = 20, kFlavorNameAt = 44 };

constexpr short kProgressStrings = 204;
constexpr short kWaitingForDiscItem = 19;
constexpr long kMinimumPause = 5;

// Asks for the disc on the main thread; a worker waits for the answer.
class CAskForDiscRequest : public LXMainThreadSwitcher {
public:
    CAskForDiscRequest(unsigned long disc, const TCFString& title) : fDisc(disc), fTitle(title) {}
    SInt32 Run() override {
        try {
            UGreatestHits::AskForDisc(fDisc, fTitle);
            return 0;
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
    }

private:
    unsigned long fDisc;
    TCFString fTitle;
};

void Fade(char* sector, bool atBegin) {
    // The fades work on the host's samples; the sectors hold them
    // most significant byte first.
    short frames[CAudioExtractor::kFramesPerSector * 2];
    for (long i = 0; i < CAudioExtractor::kFramesPerSector * 2; ++i)
        frames[i] = short(ReadBE16(reinterpret_cast<UInt8*>(sector) + 2 * i));
    const bool faded = atBegin ? DoFadeInAtBegin(frames, CAudioExtractor::kFramesPerSector)
                               : DoFadeOutAtEnd(frames, CAudioExtractor::kFramesPerSector);
    if (!faded) return;
    for (long i = 0; i < CAudioExtractor::kFramesPerSector * 2; ++i)
        WriteBE16(reinterpret_cast<UInt8*>(sector) + 2 * i, UInt16(frames[i]));
}

} // namespace

long ExtractNumber(const unsigned char* name) {
    long value = 0;
    for (int i = 1; i <= name[0] && name[i] >= '0' && name[i] <= '9'; ++i) {
        // Far beyond any track number; a longer run of digits stays there.
        if (value < 100000000) value = value * 10 + (name[i] - '0');
    }
    return value;
}

long GetAudioTrackNumber(const TFSSpec& file) {
    Str255 name;
    file.GetName().PString(name, 255);
    if (long number = ExtractNumber(name)) return number;
    TFSSpec folder(file.GetParentFSRef());
    std::vector<TFSSpec> entries;
    UFSSpec::GetFolderContents(folder, entries, false);
    long dots = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        Str255 entry;
        entries[i].GetName().PString(entry, 255);
        if (entry[0] > 0 && entry[1] == '.') ++dots;
        if (RelString(entry, name, false, true) == 0) return long(i + 1) - dots;
    }
    return 0;
}

CDataAudioDiscSegment::CDataAudioDiscSegment() = default;

CDataAudioDiscSegment::~CDataAudioDiscSegment() = default;

OSErr CDataAudioDiscSegment::UseFSSpec(const TFSSpec* file, void*) {
    if (!file) LException::Throw(paramErr);
    if (!UHFS::IsAudioCD(file->GetVolume())) {
        UMessenger::ParamText(TCFString(), file->GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kNotOnAudioCDItem);
        LException::Throw(kSilentErr);
    }
    unsigned long disc = UCDDriverPool::DiscIDFromVRefNum(file->GetVolume());
    if (disc == 0) {
        UCDDriverPool::InitPool(true);
        disc = UCDDriverPool::DiscIDFromVRefNum(file->GetVolume());
    }
    const long track = GetAudioTrackNumber(*file) + UCDDriverPool::FirstAudioTrackNum(disc) - 1;
    UseTrack(disc, short(std::clamp(track, 0L, 99L)), true);
    return noErr;
}

void CDataAudioDiscSegment::SetOffsets(short, short) { LException::Throw(paramErr); }

void CDataAudioDiscSegment::GetDescription(TCFString& name, TCFString& kind, TCFString* extra) {
    name = GetCDTextInfo(0);
    kind = TCFString(kMessages, fTrack != 0 ? kTrackItem : kSegmentItem);
    if (extra) *extra = TCFString();
}

void CDataAudioDiscSegment::SetTrackTitle(const TCFString* title) {
    if (!title && fTrack == 0) return;
    if (title) {
        if (*title == GetCDTextInfo(0)) return;
        SetCDTextInfo(0, *title);
        if (fTrack != 0) UTitlePool::SetTrackTitle(fDiscID, fAudioIndex, *title);
        return;
    }
    SetCDTextInfo(0, UTitlePool::GetTrackTitle(fDiscID, fAudioIndex));
    SetCDTextInfo(1, UTitlePool::GetTrackArtist(fDiscID, fAudioIndex));
}

void CDataAudioDiscSegment::DoneWriting() { UCDDriverPool::UnlockDisc(fDiscID); }

OSErr CDataAudioDiscSegment::ReadFirstSectors(char* buffer, long count) {
    if (HasBackingStore()) return CTrackData::ReadFirstSectors(buffer, count);
    ResolveDriver();
    UCDDriverPool::LockDisc(fDiscID);
    UCDDriverPool::GetExtractor()->SetDiscSegment(fDriver, fStart, fEnd);
    fReadPosition = 0;
    return ReadSectors(buffer, count);
}

OSErr CDataAudioDiscSegment::ReadSectors(char* buffer, long count) {
    if (HasBackingStore()) return CTrackData::ReadSectors(buffer, count);
    if (count <= 0) return noErr;
    std::memset(buffer, 0, size_t(count) * kAudioSectorSize);
    UCDDriverPool::GetExtractor()->ReadSampleFrames(buffer, count * CAudioExtractor::kFramesPerSector);
    if (fReadPosition == 0 && fFadeIn) Fade(buffer, true);
    fReadPosition += count;
    if (fReadPosition >= fEnd - fStart && fFadeOut) Fade(buffer + (count - 1) * kAudioSectorSize, false);
    return noErr;
}

void CDataAudioDiscSegment::SeekTo(long sector) {
    if (HasBackingStore()) {
        BackingStore()->SetMark(Int64(sector) * kAudioSectorSize);
        return;
    }
    ResolveDriver();
    CAudioExtractor* extractor = UCDDriverPool::GetExtractor();
    extractor->SetDiscSegment(fDriver, fStart, fEnd);
    extractor->SeekTo(sector * CAudioExtractor::kFramesPerSector);
    fReadPosition = sector;
}

Boolean CDataAudioDiscSegment::IsOnline() { return HasBackingStore() || UCDDriverPool::DiscIsOnline(fDiscID); }

void CDataAudioDiscSegment::BringOnline(CProgressIndicator* progress) {
    if (HasBackingStore() || IsOnline()) return;
    if (progress) progress->SetIndString(kProgressStrings, kWaitingForDiscItem);
    SInt32 code = 0;
    {
        StXTaskLevel taskLevel;
        CAskForDiscRequest request(fDiscID, GetCDTextInfo(0));
        code = request.RunAsMain(false);
    }
    if (code != 0) LException::Throw(code);
}

void CDataAudioDiscSegment::UseVerisaDragFlavor(const UInt8* flavor, long size) {
    // A name shorter than its field may end the flavour early; every fixed
    // field and the name's length byte must be there.
    if (!flavor || size < kFlavorNameAt + 1 || size < kFlavorNameAt + 1 + flavor[kFlavorNameAt])
        LException::Throw(paramErr);
    RestoreChangedFlag(true);
    fDiscID = ReadBE32(flavor + kFlavorDiscAt);
    fStart = SInt32(ReadBE32(flavor + kFlavorStartAt));
    fEnd = SInt32(ReadBE32(flavor + kFlavorEndAt));
    fTrack = SInt16(ReadBE16(flavor + kFlavorTrackAt));
    if (fStart < 0 || fEnd < fStart) LException::Throw(paramErr);
    fStripped = false;
    SetCDTextInfo(0, TCFString(flavor + kFlavorNameAt));
    StripSilence();
}

void CDataAudioDiscSegment::UseTrack(unsigned long disc, short track, bool strip) {
    long start = 0, end = 0;
    if (disc == 0 || !UCDDriverPool::GetTrackStartStop(disc, track, start, end)) LException::Throw(-35);
    RestoreChangedFlag(true);
    fDiscID = disc;
    fTrack = track;
    fStart = start;
    fEnd = end;
    fAudioIndex = short(track - UCDDriverPool::FirstAudioTrackNum(disc) + 1);
    fStripped = false;
    if (CTOC* toc = UCDDriverPool::TOCFromDiscID(disc)) {
        fCDTitleID = UCDDB::GetCDDBID(*toc);
        SetCDTextInfo(0, UTitlePool::GetTrackTitle(*toc, fAudioIndex));
        SetCDTextInfo(1, UTitlePool::GetTrackArtist(*toc, fAudioIndex));
    }
    if (strip) StripSilence();
}

void CDataAudioDiscSegment::StripSilence() {
    if (fTrack == 0 || fStripped) return;
    if (fTrack == UCDDriverPool::LastTrackNumInFirstSession(fDiscID)) {
        fStripped = true;
        return;
    }
    ResolveDriver();
    CAudioExtractor* extractor = UCDDriverPool::GetExtractor();
    extractor->SetDiscSegment(fDriver, fStart, fEnd);
    extractor->StripSilence();
    TDriver drive;
    extractor->GetDiscSegment(&drive, &fStart, &fEnd);
    fStripped = true;
}

void CDataAudioDiscSegment::ResolveDriver() {
    fDriver = UCDDriverPool::DriverFromDiscID(fDiscID);
    if (fDriver.IsEmpty()) LException::Throw(-35);
    UCDDriverPool::Quiescence(fDriver, false);
}

void* CDataAudioDiscSegment::GetTrackIconRef() { return UTCLIconServices::GetDefaultCDIconRef(); }

void CDataAudioDiscSegment::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    WriteBE32(record + kDiscAt, UInt32(fDiscID));
    WriteBE16(record + kTrackAt, UInt16(fTrack));
    WriteBE16(record + kStrippedAt, fStripped ? 1 : 0);
    WriteBE16(record + kAudioIndexAt, UInt16(fAudioIndex));
    WriteBE32(record + kStartAt, UInt32(fStart));
    WriteBE32(record + kEndAt, UInt32(fEnd));
    WriteBE32(record + kPauseAt, UInt32(GetTrackPause() + 1));
    WriteBE32(record + kCDTitleIDAt, UInt32(fCDTitleID));
    Str255 title;
    GetCDTextInfo(0).PString(title, 255);
    title[0] = std::min(title[0], kMaxTitle);
    std::memcpy(record + kTitleAt, title, size_t(title[0]) + 1);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(false);
}

Boolean CDataAudioDiscSegment::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    saver.GetTrackConfiguration(track, record, kRecordSize);
    fDiscID = ReadBE32(record + kDiscAt);
    fCDTitleID = ReadBE32(record + kCDTitleIDAt);
    fTrack = SInt16(ReadBE16(record + kTrackAt));
    fAudioIndex = SInt16(ReadBE16(record + kAudioIndexAt));
    if (fAudioIndex == 0) fAudioIndex = fTrack;
    fStart = SInt32(ReadBE32(record + kStartAt));
    fEnd = SInt32(ReadBE32(record + kEndAt));
    // A damaged record must not make a segment of negative length.
    if (fEnd < fStart) fEnd = fStart;
    record[kTitleAt] = std::min(record[kTitleAt], kMaxTitle);
    SetCDTextInfo(0, TCFString(record + kTitleAt));
    fStripped = ReadBE16(record + kStrippedAt) != 0;
    SetTrackPause(std::max<long>(long(SInt32(ReadBE32(record + kPauseAt))) - 1, kMinimumPause));
    RestoreChangedFlag(false);
    return true;
}
