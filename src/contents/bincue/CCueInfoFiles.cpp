// The files around a cue sheet: pairing the sheet with its image by name or
// by its FILE line, reading them, and the CD-Text file the sheet may name.
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/bincue/CueText.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/recording/cdtext/CDTextGroup.h"
#include "text/TextEncodings.h"

#include "corefoundation/CFString.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr const char kCueSuffix[] = ".cue";
// Every suffix that pairs the two files has four characters.
constexpr long kSuffixLength = 4;

TCFString WithoutSuffix(const TCFString& name) { return name.Substring(0, name.Length() - kSuffixLength); }

// Whole packs, after a header or not, and no more than the write path holds.
bool IsUsableCDTextLength(SInt64 length) {
    if (length < CCueInfo::kMinCDTextLength || length >= CCueInfo::kCDTextLengthLimit) return false;
    SInt64 packBytes = length % CCueInfo::kCDTextPackSize == 0 ? length : length - CCueInfo::kCDTextHeaderSize;
    if (packBytes % CCueInfo::kCDTextPackSize != 0) return false;
    return packBytes / CCueInfo::kCDTextPackSize <= CCueInfo::kMaxCDTextPacks;
}

bool IsExistingFile(const TFSSpec& spec) { return spec.Exists() && !spec.IsFolder(); }

} // namespace

bool CCueInfo::IsValidBinName(const TCFString& name) {
    for (const char* suffix : sBinExtensions.suffixes)
        if (name.HasSuffix(TCFString(suffix))) return true;
    return false;
}

bool CCueInfo::IsValidCueName(const TCFString& name) { return name.HasSuffix(TCFString(kCueSuffix)); }

bool CCueInfo::IsValidBinSpec(const TFSSpec& image, bool needCue) {
    if (!IsExistingFile(image) || !IsValidBinName(image.GetName())) return false;
    TFSSpec cue;
    return !needCue || BinSpecToCueSpec(image, cue, true) == noErr;
}

bool CCueInfo::IsValidCueSpec(const TFSSpec& cue, bool needImage) {
    if (!IsExistingFile(cue) || !IsValidCueName(cue.GetName())) return false;
    TFSSpec image;
    return !needImage || CueSpecToBinSpec(cue, image, true) == noErr;
}

OSErr CCueInfo::BinSpecToCueSpec(const TFSSpec& image, TFSSpec& cue, bool mustExist) {
    TCFString name = image.GetName();
    // Only an image with a bin/cue pair's suffix looks for its sheet: other
    // images (the program's own audio images among them) carry their tracks
    // themselves, whatever sheet stands beside them for other programs.
    if (!IsValidBinName(name)) return fnfErr;
    TFSSpec candidate = image;
    candidate.SetName(WithoutSuffix(name) + TCFString(kCueSuffix));
    if (!mustExist || candidate.Exists()) {
        cue = candidate;
        return noErr;
    }
    if (mustExist && FindSheetNaming(image, cue)) return noErr;
    return fnfErr;
}

OSErr CCueInfo::CueSpecToBinSpec(const TFSSpec& cue, TFSSpec& image, bool mustExist) {
    TCFString name = cue.GetName();
    if (!IsValidCueName(name)) return fnfErr;
    for (const char* suffix : sBinExtensions.suffixes) {
        TFSSpec candidate = cue;
        candidate.SetName(WithoutSuffix(name) + TCFString(suffix));
        if (!mustExist || candidate.Exists()) {
            image = candidate;
            return noErr;
        }
    }
    if (mustExist && NamedImage(cue, image)) return noErr;
    return fnfErr;
}

// A sheet and its image made by another program need not share a name: the
// sheet's FILE line names the image, which must lie in the sheet's own
// folder. A sheet that cannot be read names nothing.
bool CCueInfo::NamedImage(const TFSSpec& cue, TFSSpec& image) {
    SInt64 length = 0;
    if (!IsExistingFile(cue) || DataForkLength(cue, length) != noErr || length < sBinExtensions.minCueLength ||
        length > sBinExtensions.maxCueLength)
        return false;
    std::unique_ptr<char[]> text(new (std::nothrow) char[size_t(length)]);
    if (!text || ReadDataFork(cue, text.get(), long(length)) != noErr) return false;
    const char* cursor = text.get();
    const char* end = cursor + length;
    Line line;
    while (NextLine(cursor, end, line) == noErr && line[0] != '\0') {
        if (!cue_text::HasWordPrefix(line, "FILE") || !cue_text::IsBlank(line[4])) continue;
        char named[kTextSize];
        UInt8 fileType = 0;
        if (FileInfoFromLine(line, named, fileType) != noErr) return false;
        if (std::strchr(named, '/') || std::strcmp(named, ".") == 0 || std::strcmp(named, "..") == 0) return false;
        TFSSpec candidate = cue;
        candidate.SetName(TCFString(named, kTextEncodingWindowsLatin1));
        if (!IsExistingFile(candidate)) return false;
        image = candidate;
        return true;
    }
    return false;
}

// An image whose name no sheet shares is described by the first sheet beside
// it, in the folder's order, whose FILE line names it.
bool CCueInfo::FindSheetNaming(const TFSSpec& image, TFSSpec& cue) {
    if (!IsExistingFile(image)) return false;
    std::vector<TFSSpec> entries;
    UFSSpec::GetFolderContents(TFSSpec(image.GetParentFSRef()), entries, true);
    for (const TFSSpec& entry : entries) {
        TFSSpec named;
        if (!IsValidCueName(entry.GetName()) || !NamedImage(entry, named) || !(named == image)) continue;
        cue = entry;
        return true;
    }
    return false;
}

SInt32 CCueInfo::DataForkLength(const TFSSpec& file, SInt64& length) {
    FSRef ref;
    if (!file.GetFSRef(ref)) return fnfErr;
    FSCatalogInfo info{};
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags | kFSCatInfoDataSizes, &info, nullptr, nullptr,
                                     nullptr))
        return err;
    if (info.nodeFlags & kFSNodeIsDirectoryMask) return paramErr;
    length = SInt64(info.dataLogicalSize);
    return noErr;
}

// The fork is closed whatever the read gave.
SInt32 CCueInfo::ReadDataFork(const TFSSpec& file, void* buffer, long length) {
    FSRef ref;
    if (!file.GetFSRef(ref)) return fnfErr;
    HFSUniStr255 forkName;
    FSGetDataForkName(&forkName);
    FSIORefNum fork = 0;
    if (OSErr err = FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &fork)) return err;
    ByteCount actual = 0;
    OSErr err = FSReadFork(fork, fsFromStart, 0, ByteCount(length), buffer, &actual);
    FSCloseFork(fork);
    if (err == noErr && actual != ByteCount(length)) err = eofErr;
    return err;
}

// Only a file of the sheet's own folder is read, and only one whose packs the
// write path can take whole; any other is left alone like a missing one.
SInt32 CCueInfo::ReadCDTextFile(const TFSSpec& cue) {
    fCDTextData.reset();
    fCDTextLength = 0;
    if (fCDTextFileName[0] == '\0') return noErr;
    TFSSpec file = cue;
    file.SetName(TCFString(fCDTextFileName, fTextEncoding));
    SInt64 length = 0;
    if (!IsExistingFile(file) || DataForkLength(file, length) != noErr || !IsUsableCDTextLength(length))
        return noErr;
    std::unique_ptr<UInt8[]> data(new (std::nothrow) UInt8[length]);
    if (!data) return kNilObjectErr;
    if (SInt32 err = ReadDataFork(file, data.get(), long(length))) return err;
    fCDTextData = std::move(data);
    fCDTextLength = SInt32(length);
    return noErr;
}

namespace {

// A non-empty text of the packs replaces the field, in the description's
// encoding, cut to the field's size.
void TakeText(const TCFString& text, TextEncoding encoding, char* field, long size) {
    if (text.IsEmpty()) return;
    std::vector<char> converted(size_t(size) * 4, '\0');
    if (!CFStringGetCString(text.StringRef(), converted.data(), CFIndex(converted.size()), encoding)) return;
    std::strncpy(field, converted.data(), size_t(size - 1));
    field[size - 1] = '\0';
}

} // namespace

SInt32 CCueInfo::SetCDTextInfo() {
    if (!fCDTextData) return noErr;
    CDTextGroup group(fCDTextData.get(), fCDTextLength);
    if (group.GetBlockCount() == 0) return noErr;
    short last = std::min<short>(short(fNumTracks), group.GetNumTracks());
    for (short entry = 0; entry <= last; ++entry) {
        BinTrackInfo* track = entry > 0 ? &fTracks[entry - 1] : nullptr;
        TakeText(group.GetPackString(entry, 0x80), fTextEncoding, track ? track->title : fDiscTitle, kTextSize);
        TakeText(group.GetPackString(entry, 0x81), fTextEncoding, track ? track->performer : fDiscPerformer,
                 kTextSize);
        TCFString songwriter = group.GetPackString(entry, 0x82);
        if (songwriter.IsEmpty()) songwriter = group.GetPackString(entry, 0x83);
        TakeText(songwriter, fTextEncoding, track ? track->songwriter : fDiscSongwriter, kTextSize);
        TCFString code = group.GetPackString(entry, 0x8E);
        if (code.Length() == (track ? 12 : 13))
            TakeText(code, fTextEncoding, track ? track->isrc : fMCN, track ? 13 : 14);
    }
    return noErr;
}
