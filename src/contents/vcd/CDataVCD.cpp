/*
 * Keeps the ISO 9660 volume of a Video CD or Super Video CD as a tree in a CISOBuilder. The
 * constructor sets up the fixed folders, information files and player files, and UseFSSpec can add
 * further items. For a write, PrepareToWrite lays the tree out, ReadChunk passes chunks to a build
 * thread's queue, and DoneWriting strips the tree back to its fixed contents. Changes to the tree
 * are followed by new ISO names and a new sort, in that order. Documents store nothing but the
 * disc name.
 */
#include "src/contents/vcd/CDataVCD.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/system/UEvents.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/vcd/CDataMPEG.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr long kApplicationIdOffset = 574, kApplicationIdLength = 128;
constexpr unsigned long kBusyTicks = 10;
// Held together, N and M let a developer write tracks of any kind after the
// first.
constexpr unsigned short kKeyN = 45, kKeyM = 46;

// Turns the builder's error codes into exceptions, so a sequence of tree edits stops at the first
// failure.
void ThrowIf(OSErr err) {
    if (err) LException::Throw(err);
}

Handle NewBlock(long size) { return FailNIL(NewHandleClear(size)); }

} // namespace

CDataVCD::CDataVCD(bool svcd) : fBuilder(new CISOBuilder), fSVCD(svcd) {
    try {
        fBuilder->SetNaming(CISOBuilder::kNamingISO);
        fBuilder->SetAppendVersionNumbers(true);
        SetCreateMacOSFolder(false);
        fBuilder->SetDiscType(4);
        Recalc();
        ConfigureBuilder();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the builder is
        // deleted here.
        delete fBuilder;
        throw;
    }
}

CDataVCD::~CDataVCD() { delete fBuilder; }

// The pick lambda chooses between the Super Video CD name and the plain one: kMPEGFolder gives
// MPEG2 or MPEGAV. A value outside the list gives an empty string.
TCFString CDataVCD::NameOf(ENames name) const {
    auto pick = [this](const char* super, const char* plain) { return TCFString(fSVCD ? super : plain); };
    switch (name) {
    case kVolumeName: return TCFString("VIDEO_CD");
    case kInfoFolder: return pick("SVCD", "VCD");
    case kCDIFolder: return TCFString("CDI");
    case kMPEGFolder: return pick("MPEG2", "MPEGAV");
    case kCDDAFolder: return TCFString("CDDA");
    case kInfoFile: return pick("INFO.SVD", "INFO.VCD");
    case kEntriesFile: return pick("ENTRIES.SVD", "ENTRIES.VCD");
    case kMacOSFolder: return TCFString("MACOS");
    case kSegmentFolder: return TCFString("SEGMENT");
    case kLOTFile: return pick("LOT.SVD", "LOT.VCD");
    case kPSDFile: return pick("PSD.SVD", "PSD.VCD");
    case kTracksFile: return TCFString("TRACKS.SVD");
    case kCDIApplication: return TCFString("CDI_VCD.APP");
    case kCDIFont: return TCFString("CDI_TEXT.FNT");
    case kCDIImage: return TCFString("CDI_IMAG.RTF");
    case kSearchFile: return TCFString("SEARCH.DAT");
    }
    return TCFString();
}

// Writes a Pascal string, so name needs 12 bytes. The digits at 6 and 7 are the track number less
// one, as track 1 is the volume itself: track 13 gives AVSEQ12. The clamp keeps the number to two
// digits.
void CDataVCD::MPEGFileName(short track, unsigned char* name) const {
    std::memcpy(name + 1, fSVCD ? "AVSEQ00.MPG" : "AVSEQ00.DAT", 11);
    name[0] = 11;
    const int number = std::clamp(track - 1, 0, 99);
    name[6] = UInt8('0' + number / 10);
    name[7] = UInt8('0' + number % 10);
}

// Returns 0 when the folder is missing. As 0 is also the node that top-level calls use, a caller
// must test for it before using the result as a parent.
UInt32 CDataVCD::FolderID(ENames name) {
    tISO9660Node node{};
    if (fBuilder->GetNodeInfo(0, NameOf(name), node) != noErr) return 0;
    return node.subdirectoryID;
}

void CDataVCD::ConfigureBuilder() {
    StCanFailAllocation canFail;
    UInt32 info = 0, cdi = 0;
    ThrowIf(fBuilder->AddDirectory(0, NameOf(kVolumeName), nullptr, nullptr));
    ThrowIf(fBuilder->AddDirectory(0, NameOf(kInfoFolder), nullptr, &info));
    ThrowIf(fBuilder->AddDirectory(0, NameOf(kCDIFolder), nullptr, &cdi));
    // No ID is kept for this folder, because it starts out empty; the other two get their files
    // just below.
    ThrowIf(fBuilder->AddDirectory(0, NameOf(kMPEGFolder), nullptr, nullptr));
    AddInfoFiles(info);
    AddCDIFiles(cdi);
    // The names must exist before they can be sorted by, and before GetISOName is asked for the
    // executable's.
    ThrowIf(fBuilder->CreateISONames(0, true));
    ThrowIf(fBuilder->SortByISONames(0, true));
    unsigned char isoName[40] = {};
    if (fBuilder->GetISOName(cdi, fExecutableName, isoName) != noErr) {
        // Named as the tree would name it: the name is ISO 9660 already.
        Str255 plain;
        (fExecutableName + TCFString(";1")).PString(plain, 37);
        // The limit of 37 characters and the length byte fit the 40 bytes of isoName.
        std::memcpy(isoName, plain, size_t(plain[0]) + 1);
    }
    char identifier[kApplicationIdLength];
    std::memset(identifier, ' ', sizeof identifier);
    std::memcpy(identifier, "CDI/", 4);
    // Skips the length byte and leaves the blanks after the name. With the default executable the
    // field reads CDI/CDI_VCD.APP;1, 17 characters followed by 111 blanks.
    std::memcpy(identifier + 4, isoName + 1, std::min<size_t>(isoName[0], kApplicationIdLength - 4));
    std::memcpy(fBuilder->GetPVD() + kApplicationIdOffset, identifier, sizeof identifier);
    Recalc();
}

void CDataVCD::AddInfoFiles(UInt32 folder) {
    const UInt8 version = fSVCD ? 1 : 2;
    Handle info = NewBlock(kInfoSize);
    // A pointer into a relocatable block: it is used up before the next call that could move
    // memory.
    UInt8* bytes = reinterpret_cast<UInt8*>(*info);
    std::memcpy(bytes, fSVCD ? "SUPERVCD" : "VIDEO_CD", 8);
    bytes[8] = version;
    // Blanks replace the zeros in bytes 10 to 25; byte 9 and the bytes after 29 stay cleared.
    std::memset(bytes + 10, ' ', 16);
    WriteBE16(bytes + 26, 1);
    WriteBE16(bytes + 28, 1);
    ThrowIf(fBuilder->AddMemoryFile(folder, NameOf(kInfoFile), info, true, nullptr));
    Handle entries = NewBlock(kInfoSize);
    std::memcpy(*entries, "ENTRYVCD", 8);
    (*entries)[8] = char(version);
    ThrowIf(fBuilder->AddMemoryFile(folder, NameOf(kEntriesFile), entries, true, nullptr));
    // A plain Video CD is finished with two files; the track and search files belong to the Super
    // Video CD alone.
    if (!fSVCD) return;
    Handle tracks = NewBlock(kInfoSize);
    std::memcpy(*tracks, "TRACKSVD", 8);
    (*tracks)[8] = 1;
    ThrowIf(fBuilder->AddMemoryFile(folder, NameOf(kTracksFile), tracks, true, nullptr));
    ThrowIf(fBuilder->AddMemoryFile(folder, NameOf(kSearchFile), NewBlock(kSearchSize), true, nullptr));
}

// The player application's files come with the program where it has them;
// without them the folder stays empty and the volume still names the
// executable the format expects.
void CDataVCD::AddCDIFiles(UInt32 folder) {
    // These defaults stand unless a resource brings its own name. RemoveAllOptionalFiles later
    // uses both names to tell which files to keep.
    fRealTimeName = NameOf(kCDIImage);
    fExecutableName = NameOf(kCDIApplication);
    for (short id : {kRealTimeID, kExecutableID}) {
        Handle data = GetResource(kCDIType, id);
        if (!data) continue;
        short resID = 0;
        ResType type = 0;
        Str255 resName = {0};
        // Asked before detaching, since a detached handle is no longer a resource and has no name
        // to report.
        GetResInfo(data, &resID, &type, resName);
        DetachResource(data);
        const TCFString name(resName);
        OSErr err = fBuilder->AddMemoryFile(folder, name, data, true, nullptr);
        // After a failed add the block is still held here, so it is disposed of before the error
        // is thrown.
        if (err) DisposeHandle(data);
        ThrowIf(err);
        if (id == kRealTimeID) {
            ThrowIf(fBuilder->SetIsRTF(folder, name, true, false));
            fRealTimeName = name;
        } else {
            ThrowIf(fBuilder->SetIsExecutable(folder, name, true));
            fExecutableName = name;
        }
    }
}

// Adds the item to the top level of the tree and replaces nothing. A null spec does nothing, where
// the image and MPEG contents would ask the user for a file.
OSErr CDataVCD::UseFSSpec(const TFSSpec* spec, void*) {
    StSpinCursor busy(kBusyTicks);
    if (!spec) return noErr;
    ThrowIf(fBuilder->AddHFSNode(0, *spec, nullptr, 1, nullptr, nullptr));
    ThrowIf(fBuilder->UpdateNames(0, true));
    Recalc();
    SetCreateMacOSFolder(true);
    return noErr;
}

Boolean CDataVCD::RequiresFSSpec(const TFSSpec& spec) {
    const FSSpec classic = spec.GetFSSpec();
    return fBuilder->FindFSSpec(classic, nullptr);
}

long CDataVCD::GetNumSectors() { return fBuilder->GetNumSectors(); }

short CDataVCD::GetSectorSize() { return fBuilder->GetSectorSize(); }

// Refreshes the stored estimate in fTreeInfo, so it has to follow an edit of the tree to take it
// into account.
void CDataVCD::Recalc() { fBuilder->GetApproximateNumSectors(&fTreeInfo); }

TCFString CDataVCD::GetDiscName() { return fBuilder->GetVolumeName(); }

void CDataVCD::SetDiscName(const TCFString& name) {
    // Compared before the rename, because GetDiscName reads the name back from the builder and
    // would match afterwards.
    const bool changed = !(GetDiscName() == name);
    ThrowIf(fBuilder->Rename(0, 0, name));
    ThrowIf(fBuilder->CreateISONames(0, true));
    ThrowIf(fBuilder->SortByISONames(0, true));
    if (changed) RestoreChangedFlag(1);
}

void CDataVCD::SetCreateMacOSFolder(unsigned char create) {
    fCreateMacOSFolder = create != 0;
    fBuilder->SetUseAppleExtensions(create);
}

void CDataVCD::GetDescription(TCFString& name, TCFString& detail, TCFString* format) {
    name = TCFString();
    detail = TCFString();
    if (format) *format = TCFString();
    if (!fBuilder->GetRoot()) return;
    name = GetDiscName();
    // Counts 2048 bytes of user data per sector, whatever size GetSectorSize reports.
    detail = BytesToSmartMBString(Int64(GetNumSectors()) * Int64(2048), true);
}

void CDataVCD::CheckCDR() {
    // Without a recorder there is no disc to test, so the check passes.
    if (!gRecorder || gRecorder->IsNewDisc()) return;
    UMessenger::PostMessage(kMessages, kNotBlankItem);
    LException::Throw(kSilentErr);
}

void CDataVCD::PrepareToWrite(CProgressIndicator*) {
    CheckCDR();
    fBuilder->CreateLayout();
    fBuilder->PrepareToBuild();
}

// Same preparation as for a write, but without requiring a blank disc.
void CDataVCD::PrepareToCheckSpeed(CProgressIndicator*) {
    fBuilder->CreateLayout();
    fBuilder->PrepareToBuild();
}

void CDataVCD::ReadChunk(CChunk* chunk) {
    // One build thread serves a whole pass, so it is created with the first chunk. It is resumed
    // at the end, after that chunk has been passed on.
    CBuildThread* thread = chunk->FirstSector() == 0 ? CreateBuildThread(fBuilder) : nullptr;
    chunk->PushQueue(fBuildQueue);
    chunk->PopQueue();
    if (thread) thread->Resume();
}

void CDataVCD::DoneWriting() {
    try {
        RemoveAllOptionalFiles(0);
    } catch (...) {
        // The tree is laid out afresh for the next write whatever stayed.
    }
}

// Pass 1 must complete before pass 2: an exception from the first keeps the second from running.
void CDataVCD::FinalizeVCD(CDisc* disc) {
    Finalize(disc, 1);
    Finalize(disc, 2);
}

void CDataVCD::Finalize(CDisc*, short) { LException::Throw(paramErr); }

void CDataVCD::RemoveAllOptionalFiles(unsigned char) {
    const TCFString mpeg = NameOf(kMPEGFolder);
    OSErr err = fBuilder->Remove(0, mpeg);
    // A folder that was not there is as good as removed; other errors stop the clean-up.
    if (err != noErr && err != fnfErr) LException::Throw(err);
    // The MPEG folder is put back empty because it belongs to the fixed layout. The CDDA folder
    // does not, so it is just removed.
    ThrowIf(fBuilder->AddDirectory(0, mpeg, nullptr, nullptr));
    err = fBuilder->Remove(0, NameOf(kCDDAFolder));
    if (err != noErr && err != fnfErr) LException::Throw(err);
    const UInt32 cdi = FolderID(kCDIFolder);
    if (cdi == 0) return;
    // Subnodes count from 1, and the loop runs downwards because a removal shifts those after it:
    // with 3 entries, removing the second makes the third the new second, which an upward loop
    // would skip.
    for (long i = fBuilder->GetNumSubnodes(cdi); i >= 1; --i) {
        TCFString name;
        ThrowIf(fBuilder->GetName(cdi, i, name));
        // The player's own two files stay, compared without regard to case.
        if (name.Lowercase() == fExecutableName.Lowercase() || name.Lowercase() == fRealTimeName.Lowercase())
            continue;
        ThrowIf(fBuilder->Remove(cdi, i));
    }
    ThrowIf(fBuilder->CreateISONames(0, true));
    ThrowIf(fBuilder->SortByISONames(0, true));
}

// Adds nothing: it verifies that the tracks from 2 up to the first audio track hold MPEG content,
// and throws paramErr at one that does not. Tracks after that audio track are not examined.
void CDataVCD::AddQTMovies(CDisc* disc) {
    if (UEvents::KeyIsDown(kKeyN) && UEvents::KeyIsDown(kKeyM)) return;
    for (short i = 2; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (track->GetTrackType() == CTrack::kCDDA) break;
        if (!dynamic_cast<CDataMPEG*>(track->GetTrackData())) LException::Throw(paramErr);
    }
}

void CDataVCD::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    Str255 name;
    GetDiscName().PString(name, kMaxRecordedName);
    // Copies the length byte and the characters; the rest of the record stays zero.
    std::memcpy(record, name, size_t(name[0]) + 1);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataVCD::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize];
    saver.GetTrackConfiguration(track, record, kRecordSize);
    // The length byte comes from the document, so it is limited to what Save can have written
    // before the string is built from it.
    record[0] = std::min<UInt8>(record[0], kMaxRecordedName);
    SetDiscName(TCFString(record));
    // SetDiscName sets the flag when the stored name differs from the default one, so it is
    // cleared afterwards.
    RestoreChangedFlag(0);
    return true;
}
