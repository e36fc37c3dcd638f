/*
 * Turns an MPEG stream, from an opened file or a virtual source, into raw sectors between margins.
 * UseFSSpec opens a file and CheckFile works out its layout, margins, picture format and entry
 * points from the contents, while UseVirtualFile is told the format and takes fixed margins.
 * ReadChunk reads from the source's current position, so chunks must come in ascending order from
 * sector 0, which rewinds or reopens the source. Save keeps just a file reference, and Open
 * derives the rest by checking the file again.
 */
#include "src/contents/vcd/CDataMPEG.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/contents/vcd/CMPEGFilter.h"
#include "src/contents/vcd/MPEGSubheader.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/images/sectors/USector.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr UInt32 kPackStart = 0x000001BA, kSequenceHeader = 0x000001B3;
// The first four bytes of the sync pattern below, read big-endian.
constexpr UInt32 kRawStart = 0x00FFFFFF;
// 352 by 288 pixels: the picture size of a PAL Video CD stream.
constexpr UInt32 kPALPictureSize = 0x16012000;
// 12 sync bytes, a 4-byte header and an 8-byte subheader come before the payload; 24 + 2324 leaves
// 4 bytes at the end of the 2352.
constexpr long kPayloadOffset = 24;

const char kSync[12] = {0, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
                        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0};

bool HasSync(const char* sector) { return std::memcmp(sector, kSync, sizeof kSync) == 0; }
bool HasPackStart(const char* sector) { return ReadBE32(sector + kPayloadOffset) == kPackStart; }

} // namespace

CDataMPEG::CDataMPEG() = default;

CDataMPEG::~CDataMPEG() {
    // The stream may still be open when DoneWriting was not reached, so it is closed before it is
    // deleted.
    if (fVirtual && fVirtualOpen) fVirtual->Close();
    delete fVirtual;
    delete fFile;
    if (fEntryPoints) DisposeHandle(fEntryPoints);
}

void CDataMPEG::SelectData() {
    TFSSpec file;
    CMPEGFilter filter;
    filter.SetAcceptMovies(true);
    if (!UNavigation::AskChooseAnyFile(file, nullptr, kChooseFlags, nullptr, &filter, nullptr, false))
        LException::Throw(kSilentErr);
    UseFSSpec(&file, nullptr);
}

// Both pointers are cleared after disposal, so the error path of UseFSSpec and the destructor can
// run after it without freeing twice.
void CDataMPEG::DropFile() {
    delete fFile;
    fFile = nullptr;
    if (fEntryPoints) DisposeHandle(fEntryPoints);
    fEntryPoints = nullptr;
}

OSErr CDataMPEG::UseFSSpec(const TFSSpec* spec, void*) {
    if (!spec) {
        SelectData();
        return noErr;
    }
    // Set before the old file goes: if the new one is then refused, the content is left without a
    // file, which is a change too.
    if (fFile) RestoreChangedFlag(1);
    DropFile();
    auto file = std::make_unique<CBigFile>(*spec, true);
    try {
        file->Open(fsRdPerm);
        // CheckFile works on fFile, so ownership moves there first; from here on the catch block's
        // DropFile disposes of a refused file.
        fFile = file.release();
        CheckFile();
    } catch (...) {
        DropFile();
        throw;
    }
    RestoreChangedFlag(1);
    fFileSectors = GetFileSectors();
    fFileType = fFile->GetFileType();
    return noErr;
}

void CDataMPEG::UseVirtualFile(VirtualFileContents* contents, const TCFString& name, Int64 length, bool pal) {
    // Thrown before contents is stored, so in this case the caller still owns it.
    if (fFile) LException::Throw(paramErr);
    if (fVirtual && fVirtualOpen) fVirtual->Close();
    delete fVirtual;
    fVirtual = contents;
    // The stream is not opened here but by ReadChunk at sector 0.
    fVirtualOpen = false;
    fVirtualName = name;
    fVirtualLength = length;
    fPAL = pal;
    fRaw = false;
    if (fEntryPoints) DisposeHandle(fEntryPoints);
    fEntryPoints = FailNIL(NewHandleClear(kEntryPointsSize));
    fFrontMargin = kFrontMargin;
    fRearMargin = kRearMargin;
    fFileType = 0;
    fFileSectors = GetFileSectors();
}

Boolean CDataMPEG::RequiresFSSpec(const TFSSpec& spec) { return fFile && fFile->GetFSSpec() == spec; }

Boolean CDataMPEG::GetFSSpec(TFSSpec& spec) {
    if (!fFile) return false;
    spec = fFile->GetFSSpec();
    return true;
}

long CDataMPEG::GetFileSectors() {
    // The division drops an incomplete last payload: 233400 bytes are 100 payloads and 1000 bytes
    // over, and count as 100 sectors.
    if (fVirtual) return long(fVirtualLength.Value() / kPayloadSize);
    if (!fFile) return 0;
    return long(fFile->GetLength().Value() / (fRaw ? kRawSize : kPayloadSize));
}

long CDataMPEG::GetNumSectors() {
    if (!fFile && !fVirtual) return 0;
    long gap = 0;
    CRecorder::GetRecorderDataTrackSpacing(CRecorder::kAnyDisc, &gap, nullptr);
    // A stream of 1000 sectors with margins of 30 and 45 counts 1075, less the spacing the
    // recorder reports.
    return fFileSectors + fFrontMargin + fRearMargin - gap;
}

// Counted again from the source's present length, because ReadChunk relies on fFileSectors to tell
// where the stream ends and the rear margin begins.
void CDataMPEG::PrepareToWrite(CProgressIndicator*) { fFileSectors = GetFileSectors(); }

void CDataMPEG::DoneWriting() {
    if (fVirtual && fVirtualOpen) {
        fVirtual->Close();
        fVirtualOpen = false;
    }
}

void CDataMPEG::GetDescription(TCFString& name, TCFString& detail, TCFString* format) {
    name = TCFString();
    detail = TCFString();
    if (format) *format = TCFString();
    if (!fFile && !fVirtual) return;
    name = fFile ? fFile->GetName() : fVirtualName;
    detail = SectorsToTime(GetNumSectors() - fFrontMargin - fRearMargin, false);
    if (format) *format = TCFString(kDescriptions, fPAL ? kPALItem : kNTSCItem);
}

void CDataMPEG::RefuseFile(CBigFile* file) {
    UMessenger::ParamText(TCFString(), file->GetName(), TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, kNotMPEGItem);
    LException::Throw(kSilentErr);
}

void CDataMPEG::CheckFile() {
    const SInt64 length = fFile->GetLength().Value();
    char start[4] = {};
    if (length >= 4) fFile->Read(start, 4, Int64(0));
    const UInt32 word = ReadBE32(start);
    if (length < 4 || (word != kRawStart && word != kPackStart)) RefuseFile(fFile);
    // Must be known before GetFileSectors, which divides by 2352 or 2324 accordingly, and before
    // ReadFileSectors, which frames payloads but passes raw sectors through.
    fRaw = word == kRawStart;
    if (fRaw && length % kRawSize != 0) RefuseFile(fFile);
    // FindSequenceHeader reads from the mark and stops at fFileSectors, so both are set before it
    // is called.
    fFile->SetMark(Int64(0));
    fFileSectors = GetFileSectors();
    if (!FindSequenceHeader()) RefuseFile(fFile);
    GetEntryPointsList();
}

// Leading sectors without a pack (a stream that brings its own front
// margin) are counted, then the first packs are searched for the sequence
// header that tells the picture size.
bool CDataMPEG::FindSequenceHeader() {
    // The limit covers leading sectors and packs together. A file of bare payloads is framed as it
    // is read and is known to start with a pack, so it has no leading sectors.
    const long searched = std::min(kSearchedSectors, fFileSectors);
    std::vector<char> sector(kRawSize);
    long read = 0, lead = 0;
    bool more = read < searched;
    while (more) {
        ReadFileSectors(sector.data(), 1);
        ++read;
        if (!HasSync(sector.data()) || HasPackStart(sector.data())) break;
        ++lead;
        more = read < searched;
    }
    bool found = false;
    // If the search ran out on leading sectors, read equals lead and no pack was seen. Otherwise
    // the buffer already holds the sector that ended the count, and the first pass below uses it
    // without reading.
    if (read > lead) {
        // The sector read last is the first pack.
        for (bool first = true; !found; first = false) {
            if (!first) {
                if (read >= searched) break;
                ReadFileSectors(sector.data(), 1);
                ++read;
            }
            // Needed for the first sector too, since the count also ends at one that lacks the
            // sync pattern.
            if (!HasSync(sector.data()) || !HasPackStart(sector.data())) break;
            const char* payload = sector.data() + kPayloadOffset;
            // Any byte offset: an MPEG-2 stream's headers are not all of
            // even length.
            for (long at = 0; at + 8 <= kPayloadSize; ++at) {
                if (ReadBE32(payload + at) != kSequenceHeader) continue;
                // The 12-bit width and height follow the start code: 352 is 0x160 and 288 is
                // 0x120, giving 0x160120 in the upper 24 bits. The low byte holds other fields and
                // is masked off.
                fPAL = (ReadBE32(payload + at + 4) & 0xFFFFFF00) == kPALPictureSize;
                found = true;
                break;
            }
        }
    }
    // With 30 leading sectors in the file, both added margins are 0, as those sectors already
    // count in fFileSectors; with 10, the usual 30 and 45 are added around them.
    fFrontMargin = lead < kOwnMarginsLead ? kFrontMargin : 0;
    fRearMargin = lead < kOwnMarginsLead ? kRearMargin : 0;
    fFile->SetMark(Int64(0));
    return found;
}

void CDataMPEG::GetEntryPointsList() {
    if (fEntryPoints) DisposeHandle(fEntryPoints);
    fEntryPoints = nullptr;
    // Opening a resource fork makes it the current one, so the previous choice is saved here and
    // restored on both paths below.
    const short saved = CurResFile();
    const FSSpec spec = fFile->GetFSSpec().GetFSSpec();
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
    if (fork != -1) {
        UseResFile(fork);
        Handle list = Get1Resource('EPL ', 128);
        if (list) {
            HNoPurge(list);
            // Closing the fork would release a resource that still belongs to it; once detached,
            // the handle is this object's to dispose of.
            DetachResource(list);
            fEntryPoints = list;
        }
        CloseResFile(fork);
    }
    UseResFile(saved);
    if (!fEntryPoints) fEntryPoints = NewHandleClear(kEntryPointsSize);
    if (!fEntryPoints) LException::Throw(memFullErr);
}

// The buffer must hold count times 2352 bytes even for bare payloads: they are read packed
// together at its front and then spread out in place.
void CDataMPEG::ReadFileSectors(char* buffer, long count) {
    if (count <= 0) return;
    if (fRaw) {
        fFile->ReadSome(buffer, count * kRawSize);
        return;
    }
    if (fVirtual)
        fVirtual->Read(buffer, count * kPayloadSize);
    else
        fFile->ReadSome(buffer, count * kPayloadSize);
    // From the last payload back, so none is overwritten before it moved.
    for (long i = count - 1; i >= 0; --i) {
        char* sector = buffer + i * kRawSize;
        // For sector 2 the payload moves from byte 4648 to 4728. The two ranges overlap, hence
        // memmove, and the sync and header are written afterwards because they may land where the
        // payload lay.
        std::memmove(sector + kPayloadOffset, buffer + i * kPayloadSize, size_t(kPayloadSize));
        std::memcpy(sector, kSync, sizeof kSync);
        sector[12] = sector[13] = sector[14] = 0;
        sector[15] = 2;
        USector::WriteSubheader(sector, long(GetSectorSubheader(sector)));
        std::memset(sector + kPayloadOffset + kPayloadSize, 0, 4);
    }
}

void CDataMPEG::FillEmpty(char* buffer, long count) {
    if (count > 0) USector::CreateEmptyForm2Sectors(buffer, count, long(kMPEGEmptySubheader));
}

void CDataMPEG::ReadChunk(CChunk* chunk) {
    try {
        if (chunk->FirstSector() == 0) {
            if (fVirtual) {
                // A stream left open by an earlier pass is closed first, so that sector 0 starts
                // it from the beginning.
                if (fVirtualOpen) fVirtual->Close();
                fVirtual->Open();
                fVirtualOpen = true;
            } else if (fFile) {
                fFile->SetMark(Int64(0));
            }
        }
        char* out = chunk->Sectors();
        long sector = chunk->FirstSector();
        long left = chunk->Count();
        // With a front margin of 30, a chunk of 32 sectors from sector 20 gets 10 empty ones and
        // then 22 payloads. Past the margin the difference is negative and the clamp makes it 0.
        const long front = std::clamp(fFrontMargin - sector, 0L, left);
        FillEmpty(out, front);
        out += front * kRawSize;
        sector += front;
        left -= front;
        // For a 1000-sector stream, a chunk of 55 from sector 1020 has 10 payloads left; the
        // remaining 45 sectors become rear margin.
        const long payloads = std::clamp(fFileSectors - (sector - fFrontMargin), 0L, left);
        if (fFile || fVirtual) ReadFileSectors(out, payloads);
        out += payloads * kRawSize;
        left -= payloads;
        FillEmpty(out, left);
        USector::PatchFileNumber(chunk->Sectors(), chunk->Count(), UInt8(fTrackNumber - 1));
    } catch (const LException& e) {
        // A failure on the first chunk is passed to the caller once the chunk has been released.
        // Later failures are recorded in the chunk, which still goes on as filled.
        if (chunk->FirstSector() == 0) {
            chunk->PopQueue();
            throw;
        }
        chunk->SetError(short(e.GetErrorCode()));
    }
    chunk->SetFilled(chunk->Count());
    chunk->SetSectorSize(short(kRawSize));
    chunk->PopQueue();
}

void CDataMPEG::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    const short reference = fFile ? saver.SaveFileReference(fFile) : 0;
    WriteBE16(record, UInt16(reference));
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataMPEG::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize];
    saver.GetTrackConfiguration(track, record, kRecordSize);
    const auto reference = short(ReadBE16(record));
    TFSSpec resolved;
    const OSErr err = reference != 0 ? saver.ResolveFileReference(reference, resolved) : OSErr(fnfErr);
    if (err) {
        if (UMissingImage::AskToLocate(saver, reference)) UseFSSpec(nullptr, nullptr);
    } else {
        UseFSSpec(&resolved, nullptr);
    }
    // The flag is cleared just when the stored reference led to the file now in use. Testing err
    // first keeps an unresolved spec out of the comparison.
    RestoreChangedFlag(!fFile || err || !(fFile->GetFSSpec() == resolved));
    return true;
}

// Folders pass, so the user can browse into them. Files are judged by length and type alone;
// CheckFile looks at the contents after the choice.
bool CDataMPEG::FilterMPEGFiles(const CInfoPBRec* info, bool acceptMovies) {
    if (info->hFileInfo.ioFlAttrib & kioFlAttribDirMask) return true;
    const SInt32 length = info->hFileInfo.ioFlLgLen;
    if (length <= 0 || (length % kRawSize != 0 && length % kPayloadSize != 0)) return false;
    const OSType type = info->hFileInfo.ioFlFndrInfo.fdType;
    if (type == 'MPEG' || type == 'MPG ' || type == 'TEXT') return true;
    return acceptMovies && type == 'MooV';
}
