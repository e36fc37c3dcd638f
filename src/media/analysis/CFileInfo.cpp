/*
 * Holds what is known about one media file: its resolved place and length, its sample
 * descriptions, and a preview image for a chosen time. The constructors from a file or a stream
 * end by calling GetSampleDescriptions, while the copy constructor takes over the other object's
 * results. The object owns its description handles, preview image and cached movie, and gives out
 * copies or retained references. The format texts are made from the entries together with the
 * details in fMediaInfo.
 */
#include "src/media/analysis/CFileInfo.h"

#include "base/MacErrors.h"
#include "quicktime/GraphicsImport.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/analysis/CKavorStream.h"
#include "src/media/analysis/MPEGSampleDescription.h"
#include "src/media/pictures/UGrafUtils.h"

#include <cstdio>
#include <cstring>

namespace {

TCFString FourCharacters(OSType format) {
    char text[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
    return TCFString(text);
}

constexpr short kDiscMessages = 202, kMissingItem = 42;

bool IsOneOf(OSType format, std::initializer_list<OSType> formats) {
    for (OSType each : formats)
        if (each == format) return true;
    return false;
}

// The layout holds the front channels in its top byte, the rear ones in the next, and the LFE flag
// in bit 256: 0x03020100 gives "AC-3 3/2 + LFE". One front and one rear are written "1+1", the
// AC-3 notation for two separate mono channels.
TCFString AC3Text(const FileAudioInfo& audio) {
    const int front = audio.channelLayout >> 24 & 0xFF, rear = audio.channelLayout >> 16 & 0xFF;
    char text[32];
    std::snprintf(text, sizeof text, "AC-3 %d%c%d%s", front, front == 1 && rear == 1 ? '+' : '/', rear,
                  (audio.channelLayout & 256) ? " + LFE" : "");
    return TCFString(text);
}

// What the platform calls a format: an image description's compressor name,
// else the four characters.
TCFString CodecName(Handle description, UInt32 kindFlags, OSType format) {
    // A QuickTime image description takes at least 86 bytes and holds its compressor name as a
    // Pascal string at offset 50, in a 32-byte field. So the length byte may be 31 at most; an
    // empty or longer name falls back to the four characters.
    if ((kindFlags & (CFileInfo::kPictureFlag | CFileInfo::kVideoFlag)) && !(kindFlags & CFileInfo::kMPEGFlag) &&
        description && GetHandleSize(description) >= 86) {
        const auto* bytes = reinterpret_cast<const UInt8*>(*description);
        const UInt8 length = bytes[50];
        if (length > 0 && length < 32) return TCFString(bytes + 50);
    }
    return FourCharacters(format);
}

} // namespace

CFileInfo::CFileInfo(const TFSSpec& spec) {
    // The alias is resolved first so that the length is the target's, not the alias file's.
    fFileSpec = UFSSpec::ResolveAlias(spec);
    fFileLength = UFSSpec::GetLength(fFileSpec, false).Value();
    GetSampleDescriptions();
}

CFileInfo::CFileInfo(CKavorStream& stream) {
    TFSSpec file;
    TCFString missing;
    if (OSErr err = stream.ReadAlias(file, nullptr, &missing)) {
        // The disc messages' note of an item that cannot be found, naming it.
        TCFString note = TCFString(kDiscMessages, kMissingItem);
        LException::Throw(err, note.IsEmpty() ? missing : note.PlugParams(TCFString(), missing));
    }
    fFileSpec = file;
    fFileLength = UFSSpec::GetLength(fFileSpec, false).Value();
    // Low word first, in two statements, to match the order in which Save writes them. The image
    // itself is not in the stream, just its time.
    const UInt32 low = stream.ReadUInt32(), high = stream.ReadUInt32();
    fPreviewTime = SInt64(UInt64(high) << 32 | low);
    GetSampleDescriptions();
}

CFileInfo::CFileInfo(const CFileInfo& other)
    : fPreviewImage(other.fPreviewImage ? CGImageRetain(other.fPreviewImage) : nullptr),
      fPreviewTime(other.fPreviewTime),
      fFileLength(other.fFileLength),
      fDuration(other.fDuration),
      fFrameRate(other.fFrameRate),
      fDataRate(other.fDataRate),
      fWidth(other.fWidth),
      fHeight(other.fHeight),
      fPullDown(other.fPullDown),
      fMediaInfo(other.fMediaInfo),
      fSampleDescriptionCount(other.fSampleDescriptionCount),
      fAnalysed(true),
      fFileSpec(other.fFileSpec) {
    // Each object disposes of its own handles, so each description is duplicated; one that cannot
    // be copied becomes null while its kind and format stay. The cached movie, alias and world are
    // left out of the copy, as both destructors would dispose of them.
    for (long i = 0; i < fSampleDescriptionCount; ++i) {
        fEntries[i] = other.fEntries[i];
        Handle copy = other.fEntries[i].description;
        if (copy && HandToHand(&copy) != noErr) copy = nullptr;
        fEntries[i].description = copy;
    }
}

CFileInfo::~CFileInfo() {
    Reset();
    ClearCachedQTMovie();
    if (fPreviewImage) CGImageRelease(fPreviewImage);
}

void CFileInfo::Reset() {
    for (Entry& entry : fEntries) {
        if (entry.description) DisposeHandle(entry.description);
        entry = Entry();
    }
    fSampleDescriptionCount = 0;
}

// Takes over the description handle whatever the result: when the table is full it is disposed of
// here, so the caller must not use or dispose of it after a false.
bool CFileInfo::AddEntry(UInt32 kindFlags, OSType format, Handle description) {
    if (fSampleDescriptionCount >= kMaxSampleDescriptions) {
        if (description) DisposeHandle(description);
        return false;
    }
    fEntries[fSampleDescriptionCount++] = Entry{kindFlags, format, description};
    return true;
}

void CFileInfo::Save(CKavorStream& stream) {
    stream.WriteAlias(fFileSpec, nullptr);
    // The unsigned casts keep all 64 bits, a negative time's too: 0x100000002 is written as 2,
    // then 1.
    stream.WriteUInt32(UInt32(UInt64(fPreviewTime)));
    stream.WriteUInt32(UInt32(UInt64(fPreviewTime) >> 32));
}

bool CFileInfo::CanOpenWithQuickTime(bool* canOpenAsPicture, bool* canOpenAsMovie) const {
    const FSSpec file = fFileSpec.GetFSSpec();
    Boolean picture = false, movie = false;
    const OSErr err = CanQuickTimeOpenFile(&file, fFileSpec.GetFileType(), 0, &picture, &movie, nullptr, 0);
    if (canOpenAsPicture) *canOpenAsPicture = picture;
    if (canOpenAsMovie) *canOpenAsMovie = movie;
    return err == noErr && (picture || movie);
}

void CFileInfo::GetResolution(long* width, long* height) const {
    if (width) *width = fWidth;
    if (height) *height = fHeight;
}

// The index counts from 1. The caller owns the returned copy and disposes of it. An index out of
// range or an entry without a description gives null with kind and format zero; if just the
// copying fails, the result is null but both are already set.
Handle CFileInfo::GetSampleDescription(long index, unsigned long* kindFlags, unsigned long* format) const {
    if (kindFlags) *kindFlags = 0;
    if (format) *format = 0;
    if (index < 1 || index > fSampleDescriptionCount || !fEntries[index - 1].description) return nullptr;
    const Entry& entry = fEntries[index - 1];
    if (kindFlags) *kindFlags = entry.kindFlags;
    if (format) *format = entry.format;
    Handle copy = entry.description;
    return HandToHand(&copy) == noErr ? copy : nullptr;
}

// The first picture or video entry decides. An MPEG entry may name just the container, so the text
// comes from the analysed video format: 'm1v ' within 'm1s ' media gives "MPEG1 Muxed", and 'm1v '
// within 'm1v ' media gives "MPEG1".
TCFString CFileInfo::GetVideoFormatDescription() const {
    for (long i = 0; i < fSampleDescriptionCount; ++i) {
        const Entry& entry = fEntries[i];
        if (!(entry.kindFlags & (kPictureFlag | kVideoFlag))) continue;
        if (!IsOneOf(entry.format, {'MPEG', 'm1s ', 'm1v ', 'm2s ', 'm2v '}))
            return CodecName(entry.description, entry.kindFlags, entry.format);
        const OSType video = fMediaInfo.video.format, media = fMediaInfo.mediaFormat;
        if (video == 'm1v ') return TCFString(IsOneOf(media, {'m1s ', 'MPEG'}) ? "MPEG1 Muxed" : "MPEG1");
        if (video == 'm2v ') return TCFString(IsOneOf(media, {'m2s ', 'MPEG'}) ? "MPEG2 Muxed" : "MPEG2");
        return FourCharacters(entry.format);
    }
    return TCFString();
}

TCFString CFileInfo::GetAudioFormatDescription() const {
    for (long i = 0; i < fSampleDescriptionCount; ++i) {
        const Entry& entry = fEntries[i];
        if (!(entry.kindFlags & kAudioFlag)) continue;
        if (entry.format == 'ac3 ') return AC3Text(fMediaInfo.audio);
        if (!IsOneOf(entry.format, {'MPEG', 'm1a ', 'm1s ', 'm2a ', 'm2s '}))
            return CodecName(entry.description, entry.kindFlags, entry.format);
        // The entry's format can be that of a whole MPEG stream, so the analysed audio format
        // tells which sound is inside, such as AC-3 or PCM.
        switch (fMediaInfo.audio.format) {
        case 'm1a ': return TCFString("MPEG1");
        case 'm2a ': return TCFString("MPEG2");
        case 'ac3 ': return AC3Text(fMediaInfo.audio);
        case 'pcm ': return TCFString("PCM");
        default: return FourCharacters(entry.format);
        }
    }
    return TCFString();
}

// Returns a reference that the caller must release, or null when there is no image. A time outside
// 0 to the duration stands for the last one used, and the image is made anew only when there is
// none or the time differs.
CGImageRef CFileInfo::GetPreview(SInt64 time) {
    if (HasPicture() || HasVideo()) {
        if (time < 0 || time > fDuration) time = fPreviewTime;
        if (!fPreviewImage || time != fPreviewTime) {
            fPreviewTime = time;
            try {
                CGImageRef image = UGrafUtils::GetPreviewForFile(fFileSpec, time, this);
                // The old image is released only once the new one has been made, so a failure
                // leaves it in place.
                if (fPreviewImage) CGImageRelease(fPreviewImage);
                fPreviewImage = image;
            } catch (const LException&) {
            }
        }
    }
    return fPreviewImage ? CGImageRetain(fPreviewImage) : nullptr;
}

// Takes over all three and disposes of those held before, so the ones passed in must not be those
// already cached.
void CFileInfo::SetCachedQTMovie(Movie movie, AliasHandle alias, GWorldPtr world) {
    ClearCachedQTMovie();
    fCachedMovie = movie;
    fCachedMovieAlias = alias;
    fCachedMovieGWorld = world;
}

void CFileInfo::ClearCachedQTMovie() {
    if (fCachedMovie) DisposeMovie(fCachedMovie);
    if (fCachedMovieAlias) DisposeHandle(reinterpret_cast<Handle>(fCachedMovieAlias));
    if (fCachedMovieGWorld) DisposeGWorld(fCachedMovieGWorld);
    // Setting these to null lets a second call, such as the destructor's, do nothing.
    fCachedMovie = nullptr;
    fCachedMovieAlias = nullptr;
    fCachedMovieGWorld = nullptr;
}
