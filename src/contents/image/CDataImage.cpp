/*
 * Holds a disc image as the content of a data track: it chooses the file, keeps its description,
 * supplies its sectors and saves both in the document. A file reaches the track through UseFSSpec
 * and UseImageFile, which check the description before the present image is replaced.
 * PrepareToWrite must run before ReadChunk, since it decides whether a session builder exists.
 * With a builder, chunks go to the build queue and its thread; without one, they are filled from
 * the reader or directly from the file. DoneWriting drops the builder and the bandwidth
 * reservation again.
 */
#include "src/contents/UMissingImage.h"
#include "src/contents/image/CDataImage.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/sessions/CSessionBuilder.h"
#include "src/contents/ScrambleBlock.h"
#include "src/contents/image/CImageFileFormatDLOG.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/images/readers/C2352Mode1Reader.h"
#include "src/images/readers/CCDReader.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/readers/CReader.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr short kReferenceOffset = 0;
constexpr OSType kConfigurationType = 'ICNF';
// Items of kDiscStrings, as are the two mode items below. The leading, trailing and scrambled
// items belong to kTrackStrings, so the two uses of 23 do not clash.
constexpr short kISODescription = 16, kHybridDescription = 15, kHFSDescription = 23;
constexpr short kModeOneItem = 12, kModeTwoItem = 13, kSeparatorItem = 1;
constexpr short kLeadingItem = 23, kTrailingItem = 24, kScrambledItem = 25;

bool IsKnownSectorSize(SInt16 size) { return size == 2048 || size == 2056 || size == 2352; }

// The description in the record's layout, field by field from offset 44.
void WriteDescription(const tDiscImageDescription& d, UInt8* p) {
    // These offsets are the stored format, not the struct's layout in memory. ReadDescription must
    // change together with them, or saved documents are read wrongly.
    WriteBE32(p + 0, d.fileType);
    WriteBE16(p + 4, UInt16(d.reserved));
    WriteBE16(p + 6, UInt16(d.sectorSize));
    WriteBE32(p + 8, UInt32(d.pregap));
    WriteBE32(p + 12, UInt32(d.trailingSectors));
    WriteBE32(p + 16, d.length31);
    p[20] = d.detectAutomatically;
    p[21] = d.scrambled;
    p[22] = d.isoFound;
    p[23] = d.hfsFound;
    // The names start at 24 and 88 and the next field at 152, which leaves 64 bytes for each.
    std::memcpy(p + 24, d.isoVolumeName, sizeof d.isoVolumeName);
    std::memcpy(p + 88, d.macVolumeName, sizeof d.macVolumeName);
    WriteBE32(p + 152, UInt32(d.partitionStart));
    WriteBE32(p + 156, d.imageKind);
    WriteBE64(p + 160, d.length);
    p[168] = d.udfFound;
    p[169] = d.hfsPlusFound;
    p[170] = d.ufsFound;
    p[171] = d.msdosFound;
    std::memcpy(p + 172, d.extra, sizeof d.extra);
}

void ReadDescription(const UInt8* p, tDiscImageDescription& d) {
    d.fileType = ReadBE32(p + 0);
    d.reserved = SInt16(ReadBE16(p + 4));
    d.sectorSize = SInt16(ReadBE16(p + 6));
    d.pregap = SInt32(ReadBE32(p + 8));
    d.trailingSectors = SInt32(ReadBE32(p + 12));
    d.length31 = ReadBE32(p + 16);
    d.detectAutomatically = p[20];
    d.scrambled = p[21];
    d.isoFound = p[22];
    d.hfsFound = p[23];
    std::memcpy(d.isoVolumeName, p + 24, sizeof d.isoVolumeName);
    std::memcpy(d.macVolumeName, p + 88, sizeof d.macVolumeName);
    d.partitionStart = SInt32(ReadBE32(p + 152));
    d.imageKind = ReadBE32(p + 156);
    d.length = ReadBE64(p + 160);
    d.udfFound = p[168];
    d.hfsPlusFound = p[169];
    d.ufsFound = p[170];
    d.msdosFound = p[171];
    std::memcpy(d.extra, p + 172, sizeof d.extra);
}

// A description from a document or the user is outside input: a sector
// size the readers do not know would make no sectors.
void CheckDescription(tDiscImageDescription& description) {
    // The size is settled first because the limit on skipped sectors counts the file's length in
    // sectors of that size.
    if (!IsKnownSectorSize(description.sectorSize)) LException::Throw(paramErr);
    CImageFileFormatDLOG::LimitSkippedSectors(description);
}

// The reader the file needs, or none when its bytes are the sectors.
CReader* MakeImageReader(CBigFile* file) {
    // The first format that recognises the file wins. A null result sends ReadChunk to
    // ReadImageBytes.
    if (CCompressedImageReader::IsCompressedImage(file, nullptr)) return new CCompressedImageReader(*file);
    if (C2352Mode1Reader::Is2352Mode1Image(file, nullptr)) return new C2352Mode1Reader(file);
    return nullptr;
}

} // namespace

CDataImage::CDataImage() = default;

CDataImage::~CDataImage() {
    delete fReader;
    delete fImage;
    // A virtual call in a destructor runs this class's own version, so an override in a derived
    // class is not reached here.
    DeleteSessionBuilder();
}

// ---- choosing the image

OSErr CDataImage::UseFSSpec(const TFSSpec* item, void*) {
    // Detection and the dialogs work on a copy, so an exception on the way leaves the present
    // description as it was.
    tDiscImageDescription copy = fDescription;
    std::unique_ptr<CBigFile> file;
    if (item) {
        copy.detectAutomatically = true;
        file.reset(UDiscImage::OpenDiscImage(*item, copy));
    } else if (fImage && UEvents::OptionKeyIsDown()) {
        UDiscImage::DoImageFileDLOG(fImage, copy);
        UseImageFile(fImage, copy);
        return noErr;
    } else {
        file.reset(UDiscImage::SelectDiscImage(copy, false));
    }

    const OSType kind = copy.imageKind;
    // With Option held, an audio image is not handed over as a document but goes on to become this
    // track's image.
    const bool audioAsDocument = kind == tDiscImageDescription::kAudioImage && !UEvents::OptionKeyIsDown();
    if (kind == tDiscImageDescription::kVideoCDImage || kind == tDiscImageDescription::kSuperVideoCDImage ||
        audioAsDocument) {
        // The spec is taken while the file object still exists, and the object is disposed of
        // before the application opens the same file.
        TFSSpec spec = file->GetFSSpec();
        file.reset();
        if (gApplication) gApplication->OpenDocument(spec);
        // Throwing, rather than returning, keeps the track's present image and stops the caller
        // from going on as if a new one had been chosen.
        LException::Throw(kSilentErr);
    }
    if (kind == tDiscImageDescription::kCDiImage) {
        UMessenger::ParamText(TCFString(), file->GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kCDiImageItem);
        LException::Throw(kSilentErr);
    }
    UseImageFile(file.release(), copy);
    return noErr;
}

// Installs a file with its description in two stages. The checks and the making of the reader,
// which may throw, come first; the members change only afterwards. The file may be the present
// image itself, when only its description was edited.
void CDataImage::UseImageFile(CBigFile* file, const tDiscImageDescription& description) {
    // Owns only a file that is new to the track. The present image is left out, since a refused
    // description would otherwise dispose of a file that fImage still points to.
    std::unique_ptr<CBigFile> owned(file == fImage ? nullptr : file);
    tDiscImageDescription checked = description;
    CheckDescription(checked);
    std::unique_ptr<CReader> reader(MakeImageReader(file));
    if (reader) {
        // The reader is told the sector size and the leading sectors here; without a reader,
        // ReadImageBytes works from fDescription itself.
        reader->SetBlocksize(checked.sectorSize);
        reader->SetPregap(checked.pregap);
    }
    RestoreChangedFlag(1);
    if (owned) {
        delete fImage;
        fImage = owned.release();
    }
    delete fReader;
    fReader = reader.release();
    fDescription = checked;
}

Boolean CDataImage::RequiresFSSpec(const TFSSpec& file) { return fImage && fImage->GetFSSpec() == file; }

Boolean CDataImage::GetFSSpec(TFSSpec& spec) {
    if (!fImage) return false;
    spec = fImage->GetFSSpec();
    return true;
}

// ---- size and description

long CDataImage::GetImageSectors() const {
    // Rounds up, so a partial last sector counts: 10,000 bytes of 2048 make 5 sectors, and with
    // one leading and one trailing sector skipped, 3 remain. The sector size must not be zero;
    // UseImageFile checks it before storing it.
    const SInt64 size = fDescription.sectorSize;
    const SInt64 all = (SInt64(fDescription.length) + size - 1) / size;
    return long(std::max<SInt64>(all - fDescription.pregap - fDescription.trailingSectors, 0));
}

long CDataImage::GetNumSectors() {
    if (!fImage) return 0;
    long sectors = GetImageSectors();
    // The builder may need more sectors than the image alone, so the larger count is reported
    // while it exists.
    if (fSessionBuilder) sectors = std::max(sectors, fSessionBuilder->GetNumSectors());
    return sectors;
}

short CDataImage::GetSectorSize() { return fImage ? fDescription.sectorSize : 2048; }

void CDataImage::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    if (!fImage) return;
    const tDiscImageDescription& d = fDescription;
    name = fImage->GetName();
    size = BytesToSmartMBString(Int64(SInt64(d.sectorSize) * GetNumSectors()), true) + TCFString(" ");
    // The tests below run from the special case to the general: a hybrid is named before its
    // single file systems, and ISO 9660 with UDF before either alone.
    const bool anyFound = d.isoFound || d.hfsFound || d.hfsPlusFound || d.ufsFound || d.msdosFound || d.udfFound;
    if (anyFound) {
        if (UDiscImage::IsHybridDescription(d))
            size += TCFString(kDiscStrings, kHybridDescription);
        else if (d.hfsPlusFound)
            size += TCFString("HFS+");
        else if (d.hfsFound)
            size += TCFString(kDiscStrings, kHFSDescription);
        else if (d.ufsFound)
            size += TCFString("UFS");
        else if (d.msdosFound)
            size += TCFString("MSDOS");
        else if (d.isoFound && d.udfFound)
            size += TCFString("UDF Bridge");
        else if (d.isoFound)
            size += TCFString(kDiscStrings, kISODescription);
        else
            size += TCFString("UDF");
        size += TCFString(" ");
    }
    if (d.udfFound)
        size += TCFString("DVD");
    else
        size += TCFString(kDiscStrings, d.sectorSize > 2048 ? kModeTwoItem : kModeOneItem);

    if (!details) return;
    TCFString text;
    // The separator goes before each entry except the first. A pregap of 150 and the scrambled
    // flag give the leading text with 150, the separator, then the scrambled text without a
    // number.
    auto append = [&](short item, long count, bool withCount) {
        if (!text.IsEmpty()) text += TCFString(kDiscStrings, kSeparatorItem);
        text += TCFString(kTrackStrings, item);
        if (withCount) text += TCFString::CFPrintf(TCFString(" %d"), int(count));
    };
    if (d.pregap) append(kLeadingItem, d.pregap, true);
    if (d.trailingSectors) append(kTrailingItem, d.trailingSectors, true);
    if (d.scrambled) append(kScrambledItem, 0, false);
    *details = text;
}

// ---- writing

void CDataImage::PrepareToWrite(CProgressIndicator*) {
    if (!fImage) LException::Throw(paramErr);
    // The reservation is tried only with a real recorder. If it fails, the user may still go on by
    // answering with item 1; another answer stops the write silently.
    if (gRecorder && !gRecorder->IsDriveless() && fImage->ReserveBandwidth(kReadBandwidth, false) != noErr) {
        UMessenger::ParamText(TCFString(), BytesToSmartMBString(kReadBandwidth), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kNoBandwidthAlert, 0) != 1) LException::Throw(kSilentErr);
    }
    // A builder left from an earlier disc belongs to that disc's session start, so it goes before
    // the new start is looked at.
    DeleteSessionBuilder();
    if (!fDescription.isoFound) return;
    const long start = CRecorder::GetSessionStart();
    // A start above zero means the new session follows one on the disc, so the image goes through
    // a builder. At zero there is no session to join, and an image that names one is refused.
    if (start > 0) {
        CreateSessionBuilder(start);
        return;
    }
    TCFString continued = GetSessionName(fImage->GetFSSpec());
    if (!continued.IsEmpty()) RefuseDisc(continued);
}

// The result is a flag: 1 when the content was prepared anew, 0 when the earlier preparation still
// holds. Without a builder the earlier start counts as 0, so going from an empty disc to one whose
// next session starts at 11,702 prepares again.
OSErr CDataImage::PrepareToWriteAgain(CProgressIndicator* progress) {
    if (!fDescription.isoFound) return false;
    const long built = fSessionBuilder ? fSessionBuilder->GetSessionStart() : 0;
    if (CRecorder::GetSessionStart() == built) return false;
    PrepareToWrite(progress);
    return true;
}

void CDataImage::DoneWriting() {
    if (fImage) fImage->ClearBandwidthReservation();
    DeleteSessionBuilder();
}

void CDataImage::RefuseDisc(const TCFString& sessionName) {
    UMessenger::ParamText(TCFString(), sessionName, TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, kWrongDiscItem);
    if (gRecorder) gRecorder->Eject();
    LException::Throw(kSilentErr);
}

void CDataImage::CreateSessionBuilder(long start) {
    StSpinCursor busy;
    DeleteSessionBuilder();
    auto builder = std::make_unique<CSessionBuilder>();
    if (OSErr err = builder->SetSectorSize(fDescription.sectorSize)) LException::Throw(err);
    CReader* reader = CReader::CreateFileReader(fImage, fDescription.sectorSize);
    try {
        reader->SetPregap(fDescription.pregap);
        // A C2352Mode1Reader is not given the scrambled flag; other readers are.
        if (!dynamic_cast<C2352Mode1Reader*>(reader)) reader->SetIsScrambled(fDescription.scrambled);
    } catch (...) {
        delete reader;
        throw;
    }
    builder->ReadDiscImage(reader, GetImageSectors());
    // The member is set before configuring, because ConfigureSessionBuilder works on it and
    // returns at once while it is null. From here a failure must clear the member too, hence the
    // second catch.
    fSessionBuilder = builder.release();
    try {
        ConfigureSessionBuilder();
        fSessionBuilder->SetSessionStart(start);
        fSessionBuilder->PrepareToBuild();
    } catch (...) {
        DeleteSessionBuilder();
        throw;
    }
}

void CDataImage::DeleteSessionBuilder() {
    delete fSessionBuilder;
    // Null matters beyond ownership: ReadChunk and GetNumSectors choose their path by this
    // pointer.
    fSessionBuilder = nullptr;
}

void CDataImage::ConfigureSessionBuilder() {
    if (!fSessionBuilder) return;
    auto config = std::make_unique<tISOBuilderConfiguration>();
    // An image without a usable configuration is no error; the builder then keeps its own
    // settings.
    if (fImage && GetImageConfiguration(fImage->GetFSSpec(), *config)) fSessionBuilder->SetConfiguration(*config, 1);
    fSessionBuilder->UpdateNames(0, true);
    if (!fSessionBuilder->ReferencesExistingSession()) return;
    CCDReader disc(true, 2048);
    // RefuseDisc throws, and CreateSessionBuilder then deletes the builder.
    if (!fSessionBuilder->IsCorrectDisc(disc)) RefuseDisc(fSessionBuilder->GetReferencedSessionName());
}

// ---- reading

void CDataImage::ReadChunk(CChunk* chunk) {
    if (fSessionBuilder) {
        CBuildThread* thread = nullptr;
        // The chunk that starts at sector 0 begins a pass, so it alone creates the build thread.
        // The thread is resumed only after the chunk has gone through its queue calls.
        if (chunk->FirstSector() == 0) thread = CreateBuildThread(fSessionBuilder);
        chunk->PushQueue(fBuildQueue);
        chunk->PopQueue();
        if (thread) thread->Resume();
        return;
    }
    try {
        if (!fImage) LException::Throw(paramErr);
        if (fReader)
            fReader->ReadBlocks(chunk->FirstSector(), chunk->Count(), chunk->Sectors());
        else
            ReadImageBytes(chunk);
    } catch (const LException& e) {
        // A read error travels in the chunk instead of being thrown. The chunk is still marked
        // filled and passed on, so whoever receives it must look at its error.
        chunk->SetError(short(e.GetErrorCode()));
    }
    chunk->SetFilled(chunk->Count());
    chunk->SetSectorSize(fDescription.sectorSize);
    chunk->PopQueue();
}

// Reads by position rather than at the file's mark, so a chunk holds its own
// sectors whatever was read before it.
void CDataImage::ReadImageBytes(CChunk* chunk) {
    const SInt64 size = fDescription.sectorSize;
    const SInt64 wanted = SInt64(chunk->Count()) * size;
    // Sector 0 of the track lies after the skipped ones: with a pregap of 150 and 2048-byte
    // sectors, reading starts at byte 307,200.
    const SInt64 start = (SInt64(fDescription.pregap) + chunk->FirstSector()) * size;
    // Past the end of the image n falls to 0. If 16,384 bytes are wanted and 10,000 are left,
    // those are read and the other 6,384 are zeroed.
    const SInt64 n = std::clamp<SInt64>(SInt64(fDescription.length) - start, 0, wanted);
    if (n > 0) fImage->Read(chunk->Sectors(), long(n), Int64(start));
    std::memset(chunk->Sectors() + n, 0, size_t(wanted - n));
    // Scrambling comes after the zero fill, so padding blocks are scrambled like the rest.
    if (fDescription.scrambled && size == 2352) ScrambleBlocks(chunk->Sectors(), chunk->Count());
}

// ---- the document

void CDataImage::Save(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    const short reference = fImage ? saver.SaveFileReference(fImage) : 0;
    WriteBE16(record + kReferenceOffset, UInt16(reference));
    WriteDescription(fDescription, record + kDescriptionOffset);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

Boolean CDataImage::Open(CKavorSaver& saver, short track) {
    UInt8 record[kRecordSize] = {};
    saver.GetTrackConfiguration(track, record, kRecordSize);
    tDiscImageDescription stored;
    ReadDescription(record + kDescriptionOffset, stored);
    // A sector size of 0, as in a record of zeros, is refused here before the track takes anything
    // from it.
    CheckDescription(stored);
    stored.detectAutomatically = true;
    // Stored before the file is opened, because UseFSSpec starts from a copy of fDescription.
    fDescription = stored;
    const auto reference = short(ReadBE16(record + kReferenceOffset));
    TFSSpec file;
    const OSErr err = reference != 0 ? saver.ResolveFileReference(reference, file) : OSErr(fnfErr);
    if (err) {
        ImageIsMissing(saver, reference);
    } else {
        UseFSSpec(&file, nullptr);
        // UseImageFile has just set the flag to 1. Opening a saved track is no change, so it is
        // cleared; a replacement chosen for a missing image leaves it set.
        RestoreChangedFlag(0);
    }
    return true;
}

void CDataImage::ImageIsMissing(CKavorSaver& saver, short reference) {
    // If the user declines, the track stays without an image: it has no sectors, and
    // PrepareToWrite throws paramErr.
    if (UMissingImage::AskToLocate(saver, reference)) UseFSSpec(nullptr, nullptr);
}

// ---- the configuration an image carries

bool CDataImage::GetImageConfiguration(const TFSSpec& image, tISOBuilderConfiguration& config) {
    std::memset(config.bytes, 0, sizeof config.bytes);
    CResFile file;
    file.Specify(image);
    StCurrentResFile current;
    try {
        if (!file.HasResFork()) return false;
        file.Open(fsRdPerm);
        file.MakeCurrent();
        Handle h = Get1Resource(ResType(kConfigurationType), 0);
        if (!h) return false;
        long size = GetResourceSizeOnDisk(h);
        if (size < 0 || ResError()) size = GetHandleSize(h);
        // The stored size must be exactly 512, and the loaded handle must hold that much before it
        // is copied. The copy is made before the resource is released.
        const bool whole = size == kImageConfigurationSize && GetHandleSize(h) >= kImageConfigurationSize;
        if (whole) std::memcpy(config.bytes, *h, size_t(kImageConfigurationSize));
        ReleaseResource(h);
        file.DoClose(false);
        return whole && config.Magic() == tISOBuilderConfiguration::kMagic;
    } catch (const LException&) {
        // A file that cannot be opened counts as one without a configuration.
        return false;
    }
}

TCFString GetSessionName(const TFSSpec& image) {
    auto config = std::make_unique<tISOBuilderConfiguration>();
    if (!CDataImage::GetImageConfiguration(image, *config)) return TCFString();
    return CISOBuilder::GetSessionNameFromConfResource(*config);
}
