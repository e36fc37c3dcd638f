// Making the image file: its size, the choice of place and format, the pass
// phrase of an encrypted image, and putting the finished image in place.
#include "src/images/CImageFileRecorder.h"

#include "base/MacErrors.h"
#include "security/Keychain.h"
#include "src/builders/hfs/UHFS.h"
#include "src/disc/CDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/CSegmentedFile.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/images/formats/CAudioImageCueSheet.h"
#include "src/images/formats/CCompressedFile.h"
#include "src/images/readers/CCompressedImageReader.h"
#include "src/images/formats/CEncryptedFile.h"
#include "src/images/formats/UDIFBlocks.h"
#include "src/ui/NewPasswordDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr short kFileMessages = 202;
constexpr short kRecorderNameItem = 58;
constexpr short kRecorderTextItem = 59;
constexpr short kImageStrings = 229;
constexpr short kSavePromptItem = 1;
constexpr short kNoRoomItem = 2;
constexpr short kSuffixItem = 3;
constexpr short kTargetIsSourceItem = 4;
constexpr short kISOSuffixItem = 5;
constexpr short kTrackStrings = 223;
constexpr short kScrambleItem = 25;
constexpr short kDocumentStrings = 8101;
constexpr short kNewPassphraseItem = 52;
constexpr short kStageStrings = 8117;
constexpr short kCompressedItem = 31;
constexpr short kEncryptedItem = 32;
constexpr short kCompressedEncryptedItem = 33;
constexpr short kStatusStrings = 204;
constexpr short kWritingItem = 10;

constexpr long kDialogKey = 4261;
constexpr short kOptionKeyCode = 0x3A;
constexpr long kMinTrackBlocks = 300;
// A Video CD's image holds its tracks' raw sectors with the pause before each
// track written as empty sectors; the cue sheet beside it lets the public
// tools read it: each pause is the track's index 0.
constexpr short kVideoDiscType = 18;
constexpr short kRawBlockSize = 2352;

std::string CueTime(long blocks) {
    char text[40];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", blocks / 4500, blocks / 75 % 60, blocks % 75);
    return text;
}

void WriteVideoCDCueSheet(CDisc* disc, const TFSSpec& image) {
    std::string name = image.GetPosixPath();
    name = name.substr(name.rfind('/') + 1);
    std::string text = "FILE \"" + name + "\" BINARY\n";
    long at = 0;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        char line[40];
        std::snprintf(line, sizeof line, "  TRACK %02d MODE2/2352\n", i);
        text += line;
        const long pause = i > 1 ? track->GetPauseBeforeTrack() : 0;
        if (pause > 0) text += "    INDEX 00 " + CueTime(at) + "\n";
        at += pause;
        text += "    INDEX 01 " + CueTime(at) + "\n";
        at += std::max(kMinTrackBlocks, track->GetNumSectors());
    }
    const TFSSpec spec = CAudioImageCueSheet::CueSpecFor(image);
    CBigFile file(spec, false);
    if (spec.Exists()) file.ThrowOut();
    file.CreateNew(0, 0);
    file.Open(fsRdWrPerm);
    file.Write(text.data(), long(text.size()), 0);
    file.SetLength(Int64(text.size()));
    file.Close();
}
constexpr short kUserDataSectorSize = 2048;
constexpr short kSubheaderSectorSize = 2056;
constexpr short kFilesAndFoldersDisc = 13;
constexpr long kLeadingGapBlocks = 150;
constexpr long kMaxPassphraseBytes = 1023;
constexpr long kMaxFileNameBytes = 255;
// "[9999]", the longest number MakeUniqueName gives a name.
constexpr long kUniqueNumberBytes = 6;
constexpr OSType kDiskImageCreator = 'ddsk';
constexpr OSType kDiskImageType = 'devi';
constexpr Int64 kMaxPlainFileLength = Int64(0x7FFFFFFF);

// The text, or as much of it as fits in bytes of UTF-8.
TCFString LeadingBytes(const TCFString& text, long bytes) {
    if (text.Length() * 3 <= bytes) return text;
    char out[kMaxFileNameBytes + 1];
    text.UTF8(std::min(bytes, kMaxFileNameBytes), out);
    return TCFString(out, kCFStringEncodingUTF8);
}

// Images of these types hold an ISO 9660 volume, which every reader takes
// in 2048-byte sectors; the XA subheaders of the disc's sectors carry
// nothing a volume reader needs. Images of other kinds keep the sectors as
// the disc has them.
bool HoldsISOVolume(CDisc* disc) {
    const OSType type = disc->GetImageFileType();
    // A files-and-folders disc shares its image type with the HFS disc.
    return type == 'iImg' || type == 'HImg' || (type == 'hImg' && disc->GetDiscType() == kFilesAndFoldersDisc);
}
} // namespace

CImageFileRecorder::CImageFileRecorder() {
    CheckRecorderCapabilities();
    fPreviousRecorder = gRecorder;
    gRecorder = this;
    SetHasBarcodeReader(false);
    SetName(kFileMessages, kRecorderNameItem);
}

CImageFileRecorder::~CImageFileRecorder() {
    if (gRecorder == this) gRecorder = fPreviousRecorder;
    try {
        CloseFile();
    } catch (...) {
    }
}

void CImageFileRecorder::CheckRecorderCapabilities() {
    CDemoRecorder::CheckRecorderCapabilities();
    fCanRead = false;
    SetWritesPostGap();
}

void CImageFileRecorder::GetDescription(TCFString& name, TCFString& text) {
    name = GetName();
    text = TCFString(kFileMessages, kRecorderTextItem);
}

// ---- what can be imaged

Boolean CImageFileRecorder::CanCreateImage(CDisc* disc) {
    switch (disc->GetDiscSubtype()) {
    case 8:
    case 9:
    case 16:
        return false;
    case 15:
        return !(disc->GetNumAudioTracks() > 0 && !disc->IsAudioDisc());
    default:
        return true;
    }
}

OSType CImageFileRecorder::GetImageFileType(CDisc* disc) { return disc->GetImageFileType(); }

Int64 CImageFileRecorder::GetImageFileSize(CDisc* disc) {
    long blocks = 0;
    short firstType = disc->NthTrack(1)->GetTrackType();
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (track->GetTrackType() != firstType) break;
        fImageBlockSize = std::max(fImageBlockSize, track->GetSectorSize());
        blocks += std::max(kMinTrackBlocks, track->GetNumSectors());
        if (i > 1) blocks += track->GetPauseBeforeTrack();
    }
    if (fLeadingGap) blocks += kLeadingGapBlocks;
    fUserDataOnly = fImageBlockSize == kSubheaderSectorSize && HoldsISOVolume(disc);
    if (fUserDataOnly) fImageBlockSize = kUserDataSectorSize;
    return Int64(blocks) * Int64(fImageBlockSize);
}

// ---- the write

short CImageFileRecorder::CreateDiscImage(CDisc* disc, CProgressIndicator* pane, TFSSpec& target,
                                          DiskImageOptions options) {
    if (disc->GetNumTracks() == 0) return 0;
    fImageFile.reset();
    fFailed = false;
    fLeadingGap = false;
    fScramble = false;
    fHeader = {0, 2, 0, 2};
    CACurs::StopSpinning();
    try {
        tWriteOptions writeOptions;
        std::memset(&writeOptions, 0, sizeof writeOptions);
        writeOptions.pane = pane;
        writeOptions.drivelessWrite = true;
        writeOptions.noDiscAtOnceNote = true;
        writeOptions.afterWriteOption = 2;
        // A disc whose tracks are made from its items (a video disc) has
        // them before the image is sized.
        disc->ImportMedia(pane);
        disc->EncodeAndBuild(pane);
        CreateImageFile(disc, target, options);
        if (CTrackData* content = disc->NthTrack(1)->GetTrackData()) content->SaveImageFileConfiguration(target);
        SetStatusFormat(options);

        short result = CDiscWriteThread::WriteDisc(disc, writeOptions);
        if ((result != 0 && result != 1) || WriteWasCancelled()) fFailed = true;
        // The image takes the target's place now, so that the caller finds
        // it there once this returns.
        CloseFile();
        if (!fFailed && disc->GetImageFileType() == kAudioImageType) CAudioImageCueSheet(target).WriteBeside();
        if (!fFailed && WritesVideoCueSheet(disc)) WriteVideoCDCueSheet(disc, target);
        return result;
    } catch (...) {
        fFailed = true;
        CloseFile();
        throw;
    }
}

void CImageFileRecorder::SetStatusFormat(const DiskImageOptions& options) {
    fWritingStatusFormat = TCFString(kStatusStrings, kWritingItem);
    if (options.IsCompressed() && options.IsEncrypted())
        fWritingStatusFormat = TCFString(kStageStrings, kCompressedEncryptedItem);
    else if (options.IsCompressed())
        fWritingStatusFormat = TCFString(kStageStrings, kCompressedItem);
    else if (options.IsEncrypted())
        fWritingStatusFormat = TCFString(kStageStrings, kEncryptedItem);
}

// ---- choosing the file

void CImageFileRecorder::CreateImageFile(CDisc* disc, TFSSpec& target, DiskImageOptions& options) {
    Int64 size = GetImageFileSize(disc);
    OSType type = GetImageFileType(disc);
    if (target.IsValid()) {
        fImageFile.reset(OpenImageFile(disc, target, size, kProgramCreator, type, options));
        if (!fImageFile) LException::Throw(kSilentErr);
        return;
    }
    TCFString name = disc->GetImageFileName() + ProposedSuffix(disc, type);
    bool offerScramble = fImageBlockSize == 2352 && type != kAudioImageType;
    while (!fImageFile) {
        PickFile(name, target, offerScramble, &fScramble, type, options);
        if (offerScramble) {
            fLeadingGap = fScramble;
            fHeader.second = fScramble ? 0 : 2;
            size = GetImageFileSize(disc);
        }
        fImageFile.reset(OpenImageFile(disc, target, size, kProgramCreator, type, options));
    }
}

// The name says the image's form: ".iso" for an ISO volume in 2048-byte
// sectors, which every reader takes; the general suffix for images that keep
// other sector forms or hold other volumes.
TCFString CImageFileRecorder::ProposedSuffix(CDisc* disc, OSType type) {
    if (type == kAudioImageType) return TCFString(".Sd2f");
    if (fImageBlockSize == kUserDataSectorSize && HoldsISOVolume(disc))
        return TCFString(kImageStrings, kISOSuffixItem);
    return TCFString(kImageStrings, kSuffixItem);
}

void CImageFileRecorder::PickFile(TCFString& name, TFSSpec& target, unsigned char offerScramble, bool* scramble,
                                  OSType type, DiskImageOptions&) {
    TCFString prompt(kImageStrings, kSavePromptItem);
    bool chosen = offerScramble ? UNavigation::SingleCheckAskSaveFile(prompt, name, type, target,
                                                                      TCFString(kTrackStrings, kScrambleItem),
                                                                      *scramble, nullptr, kDialogKey)
                                : UNavigation::AskSaveFile(prompt, name, type, target, nullptr, kDialogKey);
    if (!chosen) Fail(kSilentErr);
    name = target.GetName();
}

CBigFile* CImageFileRecorder::OpenImageFile(CDisc* disc, TFSSpec& target, Int64 size, OSType creator, OSType type,
                                            DiskImageOptions& options) {
    std::unique_ptr<CBigFile> file;
    bool created = false;
    try {
        bool segmented = CSegmentedFile::IsSegmentedFileName(target.GetName()) ||
                         (size > kMaxPlainFileLength && !CBigFile::VolumeSupportsBigFiles(target.GetVolume()));
        CheckRoom(target, size);
        CheckCueSheetName(disc, target);
        TCFString passphrase;
        bool remember = false;
        TFSSpec working = MakeWorkingSpec(target, segmented);
        file.reset(MakeImageFile(disc, working, segmented, creator, type, options, remember, passphrase));
        RefuseSourceOfDisc(disc, target);
        file->CreateNew(creator, type);
        created = true;
        file->Open(fsRdWrPerm);
        // A series is cut into its segments up front; a single file takes
        // its room as it is written, so that an interrupted save holds no
        // more than it wrote.
        if (segmented) file->Allocate(size);
        RememberPassphrase(file.get(), passphrase, target, remember);
        fTarget = target;
        fWorking = working;
        fSegmented = segmented;
        return file.release();
    } catch (const LException& e) {
        ErrorAlert(e, 0);
        if (file && created) {
            try {
                if (file->IsOpen()) file->Close();
                file->ThrowOut();
            } catch (...) {
            }
        }
        file.reset();
        LException::Throw(e.GetErrorCode());
    }
}

bool CImageFileRecorder::WritesVideoCueSheet(CDisc* disc) const {
    return disc->GetDiscType() == kVideoDiscType && fImageBlockSize == kRawBlockSize;
}

// The cue sheet goes beside the image under its name with ".cue" for its
// suffix: a name that leaves no room for that is refused before anything is
// written.
void CImageFileRecorder::CheckCueSheetName(CDisc* disc, const TFSSpec& target) {
    if (disc->GetImageFileType() != kAudioImageType && !WritesVideoCueSheet(disc)) return;
    char name[4 * kMaxFileNameBytes + 8];
    (target.GetName().RemoveSuffix() + TCFString(".cue")).UTF8(sizeof name - 1, name);
    if (long(std::strlen(name)) <= kMaxFileNameBytes) return;
    const TCFString text("“^0” cannot be saved: its name is too long for the cue sheet beside it. Choose a "
                         "shorter name.",
                         kCFStringEncodingUTF8);
    LException::Throw(errFSNameTooLong, text.PlugParams(target.GetName()));
}

// The old image stays until the new one is complete, so the room must hold
// the new one beside it.
void CImageFileRecorder::CheckRoom(const TFSSpec& target, Int64 size) {
    Int64 room = UHFS::GetVolumeFreeBytes(target.GetVolume());
    if (room >= size) return;
    UMessenger::ParamText(TCFString(), BytesToSmartMBString(size, true), BytesToSmartMBString(room, true),
                          TCFString());
    UMessenger::PostMessage(kImageStrings, kNoRoomItem);
    if (!UEvents::KeyIsDown(kOptionKeyCode)) Fail(kSilentErr);
}

void CImageFileRecorder::RefuseSourceOfDisc(CDisc* disc, const TFSSpec& target) {
    if (!target.Exists() || !disc->RequiresFSSpec(target)) return;
    UMessenger::ParamText(TCFString(), target.GetName(), TCFString(), TCFString());
    UMessenger::PostMessage(kImageStrings, kTargetIsSourceItem);
    Fail(kSilentErr);
}

// A name of its own beside the target, hidden, that no other item has; a
// series keeps the first segment's suffix. A target named as long as a file
// system allows leaves no room for the dot and the suffix: its part is then
// cut, whole characters only, so that a number MakeUniqueName adds still fits.
TFSSpec CImageFileRecorder::MakeWorkingSpec(const TFSSpec& target, bool segmented) {
    TCFString name = target.GetName();
    const char* suffix = segmented ? "-partial.001" : ".partial";
    const long room = kMaxFileNameBytes - 1 - long(std::strlen(suffix)) - kUniqueNumberBytes;
    TCFString working = TCFString(".") + LeadingBytes(segmented ? name.RemoveSuffix() : name, room) +
                        TCFString(suffix);
    TFSSpec spec = target;
    spec.SetName(working);
    RemoveStaleWorkingFiles(spec);
    return UFSSpec::MakeUniqueName(spec);
}

// What an earlier save of the same target left when it was killed: its
// working file, those it numbered beside another, and a series' segments.
void CImageFileRecorder::RemoveStaleWorkingFiles(const TFSSpec& working) {
    TCFString name = working.GetName();
    TCFString base = name.RemoveSuffix();
    TCFString extension = name.Substring(base.Length(), name.Length() - base.Length());
    auto remove = [](TFSSpec stale) {
        if (!CSegmentedFile::IsSegmentedFileName(stale.GetName())) {
            if (stale.Exists()) UFSSpec::Delete(stale, false);
            return;
        }
        TCFString stem = stale.GetName().RemoveSuffix();
        for (long segment = 1; segment <= kMaxSegments; ++segment) {
            char number[8];
            std::snprintf(number, sizeof number, ".%03ld", segment);
            stale.SetName(stem + TCFString(number));
            if (!stale.Exists()) break;
            UFSSpec::Delete(stale, false);
        }
    };
    TFSSpec stale = working;
    remove(stale);
    for (long i = 1; i <= kStaleNumbers; ++i) {
        stale.SetName(base + TCFString("[") + TCFString::Int(i) + TCFString("]") + extension);
        remove(stale);
    }
}

CBigFile* CImageFileRecorder::MakeImageFile(CDisc* disc, const TFSSpec& working, bool segmented, OSType& creator,
                                            OSType& type, DiskImageOptions& options, bool& remember,
                                            TCFString& passphrase) {
    if (segmented) return new CSegmentedFile(working);
    char secret[kMaxPassphraseBytes + 1] = {};
    if (options.IsEncrypted()) {
        TCFString prompt = TCFString(kDocumentStrings, kNewPassphraseItem).PlugParams(disc->GetImageFileName());
        // An image asked to be encrypted is never written in the clear: any
        // answer but a pass phrase ends the write, a cancel silently.
        // Remembering is offered only where a keyring can keep it.
        const bool keyring = SecKeychainGetStatus(nullptr, nullptr) == noErr;
        OSStatus status = RunNewPasswordDialog(prompt, passphrase, keyring ? &remember : nullptr);
        if (status == userCanceledErr) LException::Throw(kSilentErr);
        if (status != noErr) LException::Throw(status);
        passphrase.UTF8(kMaxPassphraseBytes, secret);
    }
    unsigned long kind = 0;
    if (options.IsCompressed())
        kind = options.compression == DiskImageOptions::kZlib ? static_cast<unsigned long>(kUDIFRunZlib)
                                                                : static_cast<unsigned long>(kUDIFRunADC);
    CBigFile* file;
    if (kind != 0)
        file = new CCompressedFile(working, kind, options.IsEncrypted() ? secret : nullptr);
    else if (options.IsEncrypted())
        file = new CEncryptedFile(working, secret);
    else
        file = new CBigFile(working, true);
    std::memset(secret, 0, sizeof secret);
    if (kind != 0 || options.IsEncrypted()) {
        creator = kDiskImageCreator;
        type = kDiskImageType;
    }
    return file;
}

void CImageFileRecorder::RememberPassphrase(CBigFile* file, const TCFString& passphrase, const TFSSpec& target,
                                            bool remember) {
    auto* encrypted = dynamic_cast<CEncryptedFile*>(file);
    if (passphrase.IsEmpty() || !encrypted) return;
    unsigned char identifier[16];
    if (!encrypted->GetGuid(identifier)) return;
    char secret[kMaxPassphraseBytes + 1] = {};
    passphrase.UTF8(kMaxPassphraseBytes, secret);
    unsigned char name[kMaxFileNameBytes + 2] = {};
    target.GetName().UTF8(kMaxFileNameBytes, reinterpret_cast<char*>(name + 1));
    name[0] = UInt8(std::strlen(reinterpret_cast<char*>(name + 1)));
    CCompressedImageReader::SetKey(identifier, secret, name, remember);
    std::memset(secret, 0, sizeof secret);
}

// ---- closing

void CImageFileRecorder::CloseFile() {
    if (!fImageFile) return;
    std::unique_ptr<CBigFile> file = std::move(fImageFile);
    try {
        if (file->IsOpen()) file->Close();
    } catch (...) {
        fFailed = true;
    }
    if (fFailed) {
        try {
            file->ThrowOut();
        } catch (...) {
        }
        return;
    }
    file.reset();
    try {
        CommitImage();
    } catch (...) {
        fFailed = true;
        // Nobody would find the finished image under its hidden name.
        if (!fSegmented && fWorking.Exists()) UFSSpec::Delete(fWorking, false);
        throw;
    }
}

// The working image takes the target's name; an older image of that name
// goes only now, a series only once the whole new one is in place.
void CImageFileRecorder::CommitImage() {
    if (!fSegmented) return ReplaceWith(fWorking, fTarget);
    CSegmentedFile(fWorking).ReplaceSeries(fTarget);
}

void CImageFileRecorder::ReplaceWith(const TFSSpec& from, const TFSSpec& to) {
    if (!to.Exists()) {
        try {
            UFSSpec::Rename(from, to.GetName());
        } catch (const LException& e) {
            if (e.GetErrorCode() == errFSNameTooLong) UFSSpec::FailSaving(errFSNameTooLong, to);
            throw;
        }
        return;
    }
    FSRef fromRef = from.GetFSRef(), toRef = to.GetFSRef();
    if (OSErr err = FSExchangeObjects(&fromRef, &toRef)) UFSSpec::FailSaving(err, to);
    UFSSpec::Delete(from, false);
}
