// CDisc: the disc's records in the document and its CD-Text.
#include "src/disc/CDisc.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/collections/CArray.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/disc/kinds/UUnicodeStrings.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/StCurrentResFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr ResType kTitleType = 'TITL';
constexpr short kPascalTitle = 1;
constexpr short kUnicodeTitle = 2;
constexpr long kUnicodeTitleSize = 512;
constexpr long kMaxTitleUnits = 255;
constexpr ResType kUnicodeListType = 'Uni#';

} // namespace

// The record has room for 99 tracks; a disc with more is not written
// rather than cut short.
void CDisc::SaveDiscConfig(CKavorSaver& saver) {
    short count = GetNumTracks();
    if (count > tDiscConfig::kMaxTracks) LException::Throw(paramErr);
    tDiscConfig config;
    config.Clear();
    config.discType = GetDiscType();
    config.numTracks = count;
    config.discSubtype = short(GetDiscSubtype());
    config.numAudioTracks = GetNumAudioTracks();
    for (short i = 1; i <= count; ++i) {
        config.trackTypes[i - 1] = NthTrack(i)->GetRealType();
        config.trackDataTypes[i - 1] = UTrackData::GetTrackDataType(NthTrack(i)->GetTrackData());
    }
    saver.SaveDiscConfiguration(&config);
}

void CDisc::Save(CKavorSaver& saver) {
    SaveDiscConfig(saver);
    SaveCDTextData(saver);
    // Saving moves converted files to where they are kept: found first.
    CTrackData* converted = nullptr;
    for (short i = 1; i <= GetNumTracks() && !converted; ++i)
        if (UQTAudioConverter::IsQTConverted(NthTrack(i)->GetTrackData())) converted = NthTrack(i)->GetTrackData();
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->Save(saver, i);
    SaveTocList(saver);
    SaveDiscName(saver);
    if (converted) UQTAudioConverter::TellUserAboutKavorConvertedItemsFolder(converted);
    fChanged = false;
}

// The list holds whole tables, so each is copied out before it is saved.
void CDisc::SaveTocList(CKavorSaver& saver) {
    if (!fTocList) return;
    for (long i = 1; i <= fTocList->GetNumItems(); ++i) {
        CTOC toc;
        fTocList->GetArrayItem(&toc, i);
        toc.Save(saver, short(i));
    }
}

// The disc keeps the tables of the CDs its tracks come from, so that their
// titles can be looked up once the CDs have left the drives.
void CDisc::StoreTOC(unsigned long discID) {
    CTOC* toc = UCDDriverPool::TOCFromDiscID(discID);
    if (!toc) LException::Throw(kNilObjectErr);
    if (!fTocList) fTocList = new CArray(sizeof(CTOC), 3);
    for (long i = 1; i <= fTocList->GetNumItems(); ++i) {
        CTOC held;
        fTocList->GetArrayItem(&held, i);
        if (held == *toc) return;
    }
    // The list holds plain tables: a drive's own table is copied as one.
    CTOC copy(*toc);
    fTocList->Add(&copy);
}

void CDisc::OpenTocList(CKavorSaver& saver) {
    for (short id = 1;; ++id) {
        CTOC toc;
        if (!toc.Restore(saver, id)) return;
        if (!fTocList) fTocList = new CArray(sizeof(CTOC), 3);
        fTocList->Add(&toc);
    }
}

void CDisc::SaveDiscName(CKavorSaver& saver) {
    HFSUniStr255 name;
    fDiscName.HFSUniStr(name);
    UInt8 record[kUnicodeTitleSize] = {0};
    WriteBE16(record, name.length);
    for (UInt16 i = 0; i < name.length; ++i)
        WriteBE16(record + 2 + 2 * i, name.unicode[i]);
    saver.SaveConfiguration(kTitleType, kUnicodeTitle, record, kUnicodeTitleSize);
}

// A track the user chose to skip (code 1) is simply missing; any other
// failure ends the whole open.
void CDisc::OpenTrack(CKavorSaver& saver, short n) {
    const tDiscConfig& config = saver.GetDiscRecord();
    CTrackData* content = UTrackData::CreateTrackData(config.trackDataTypes[n - 1]);
    CTrack* track;
    try {
        track = CTrack::CreateTrack(config.trackTypes[n - 1], content);
    } catch (...) {
        delete content;
        throw;
    }
    try {
        if (!content->Open(saver, n)) {
            delete track;
            return;
        }
    } catch (const LException& e) {
        delete track;
        if (e.GetErrorCode() == kSilentErr) return;
        throw;
    } catch (...) {
        delete track;
        throw;
    }
    AddTrack(track, 32000);
}

void CDisc::Open(CKavorSaver& saver) {
    short saved = saver.GetDiscRecord().numTracks;
    if (saved < 0 || saved > tDiscConfig::kMaxTracks) LException::Throw(paramErr);
    for (short n = 1; n <= saved && !saver.GetStopOpening(); ++n)
        OpenTrack(saver, n);
    if (GetDiscType() != kAudioDiscType && (GetNumTracks() == 0 || CalcDiscSize(false, false) == 0))
        LException::Throw(kSilentErr);
    OpenTocList(saver);
    ReadDiscName(saver);
    OpenCDTextData(saver, 0);
    fChanged = GetNumTracks() != saved;
}

// 'TITL' 2 of any size but its own is not a name record; older documents
// only have the length-prefixed 'TITL' 1.
void CDisc::ReadDiscName(CKavorSaver& saver) {
    Handle h = saver.GetConfigurationResource(kTitleType, kUnicodeTitle, false);
    if (h && GetHandleSize(h) == kUnicodeTitleSize) {
        auto* record = reinterpret_cast<const UInt8*>(*h);
        long count = ReadBE16(record);
        if (count > kMaxTitleUnits) {
            ReleaseResource(h);
            LException::Throw(paramErr);
        }
        std::vector<unsigned short> units(size_t(count) + 1);
        for (long i = 0; i < count; ++i)
            units[size_t(i)] = ReadBE16(record + 2 + 2 * i);
        fDiscName = TCFString((unsigned long)count, units.data());
        ReleaseResource(h);
        return;
    }
    if (h) ReleaseResource(h);
    h = saver.GetConfigurationResource(kTitleType, kPascalTitle, false);
    if (!h) return;
    long size = GetHandleSize(h);
    if (size > 0) {
        Str255 name;
        long length = std::min<long>((*h)[0] & 0xFF, size - 1);
        name[0] = static_cast<unsigned char>(length);
        std::memcpy(name + 1, *h + 1, size_t(length));
        fDiscName = TCFString(name);
    }
    ReleaseResource(h);
}

TCFString CDisc::GetCDTextInfo(long track, long index) {
    if (track < 0 || track > GetNumTracks() || index < 0 || index > 1) return TCFString();
    if (track > 0) return NthTrack(short(track))->GetTrackData()->GetCDTextInfo(index);
    if (index == 0 && fCDText[0].IsEmpty()) return fDiscName;
    return fCDText[index];
}

void CDisc::SetCDTextInfo(long track, long index, const TCFString& text) {
    if (track < 0 || track > GetNumTracks() || index < 0 || index > 1) return;
    if (track > 0) {
        NthTrack(short(track))->GetTrackData()->SetCDTextInfo(index, text);
        return;
    }
    if (text.CompareTo(fCDText[index], 0) == 0) return;
    fCDText[index] = text;
    fChanged = true;
}

void CDisc::GetCDTextInfoAsPString(long track, long index, unsigned char* text) {
    GetCDTextInfo(track, index).PString(text, 255);
}

void CDisc::SetCDTextInfoAsPString(long track, long index, const unsigned char* text) {
    Str255 current;
    GetCDTextInfoAsPString(track, index, current);
    if (std::memcmp(current, text, size_t(text[0]) + 1) == 0) return;
    SetCDTextInfo(track, index, TCFString(text));
}

void CDisc::SaveCDTextData(CKavorSaver& saver) {
    if (!IsAudioDisc()) return;
    SaveCDTextList(saver, 0);
    SaveCDTextList(saver, 1);
}

// Entry 1 is the disc, entry k + 1 track k; empty strings are kept as entries.
void CDisc::SaveCDTextList(CKavorSaver& saver, long index) {
    std::vector<UInt8> list(2);
    short count = 0;
    for (short track = 0; track <= GetNumTracks(); ++track, ++count) {
        HFSUniStr255 entry;
        GetCDTextInfo(track, index).HFSUniStr(entry);
        AppendUnicodeString(list, entry);
    }
    WriteBE16(list.data(), UInt16(count));
    saver.SaveConfiguration(kUnicodeListType, short(index + 1), list.data(), long(list.size()));
}

// Reading CD-Text never marks the disc or its contents as changed.
void CDisc::OpenCDTextData(CKavorSaver& saver, short first) {
    if (!IsAudioDisc()) return;
    StCurrentResFile keep;
    Boolean discChanged = fChanged;
    std::vector<Boolean> contentChanged;
    for (short i = 1; i <= GetNumTracks(); ++i)
        contentChanged.push_back(NthTrack(i)->GetTrackData()->WasChanged());
    try {
        OpenCDTextList(saver, 1, first);
        OpenCDTextList(saver, 2, first);
    } catch (...) {
        fChanged = discChanged;
        throw;
    }
    fChanged = discChanged;
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->RestoreChangedFlag(contentChanged[size_t(i - 1)]);
}

// Empty names leave the strings as they were; the contents' changed marks
// are kept.
void CDisc::OpenCDTextData(const CCueInfo& cue, short first) {
    if (!IsAudioDisc()) return;
    std::vector<Boolean> contentChanged;
    for (short i = 1; i <= GetNumTracks(); ++i)
        contentChanged.push_back(NthTrack(i)->GetTrackData()->WasChanged());
    auto take = [&](long track, short entry) {
        TCFString name, artist;
        cue.GetTrackName(entry, name);
        cue.GetArtist(entry, artist);
        if (!name.IsEmpty()) SetCDTextInfo(track, 0, name);
        if (!artist.IsEmpty()) SetCDTextInfo(track, 1, artist);
    };
    if (first == 0) {
        for (short track = 0; track <= GetNumTracks(); ++track) take(track, track);
    } else {
        for (short t = 1; t <= cue.GetNumTracks() && first + t - 1 <= GetNumTracks(); ++t) take(first + t - 1, t);
    }
    for (short i = 1; i <= GetNumTracks(); ++i)
        NthTrack(i)->GetTrackData()->RestoreChangedFlag(contentChanged[size_t(i - 1)]);
}

// With first >= 1 the list came with tracks added from track first on: its
// disc entry is skipped and no entry goes past the disc's last track.
void CDisc::OpenCDTextList(CKavorSaver& saver, short id, short first) {
    saver.MakeCurrent();
    short count = GetUniCodeStringCount(id);
    short tracks = GetNumTracks();
    short entry = first == 0 ? 1 : 2;
    for (; entry <= count; ++entry) {
        long track = first == 0 ? entry - 1 : first + entry - 2;
        if (track > tracks) break;
        saver.MakeCurrent();
        HFSUniStr255 text;
        GetUnicodeIndString(text, id, entry);
        if (text.length > 0) SetCDTextInfo(track, id - 1, TCFString(text));
    }
}
