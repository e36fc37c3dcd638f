/*
 * Composes file names for encoded streams and deletes streams by recognising those names. A name
 * is the source's name without its suffix, then the settings, a four-digit hash of the source
 * file's ID and modification date, and an extension. Deletion recomputes the base and hash from
 * the asset's current files and compares them with the start and end of each name in the
 * converted-items folder. The name formats and the deletion pattern therefore depend on each other
 * and have to be changed together.
 */
#include "src/assets/model/UEncodedNames.h"

#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/text/CRC16.h"
#include "src/media/analysis/CFileInfo.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The endings that deletion looks for; an extension added to the name builders has to be added
// here as well. "Unknown" is what GetAudioNameBuffer writes for an audio format it does not list.
const char* const kExtensions[] = {"m1v", "m2v", "aiff", "ac3", "m1a", "Unknown"};

const char* Standard(long standard) {
    switch (standard) {
    case 1:
        return "NTSC";
    case 2:
        return "PAL";
    case 3:
        return "SECAM";
    default:
        return "Unknown";
    }
}

std::string UTF8(const TCFString& text) {
    std::vector<char> out(size_t(text.Length()) * 4 + 1);
    text.UTF8(long(out.size()), out.data());
    return out.data();
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where a character starts: not inside a surrogate pair, not before a
// combining mark.
bool IsClusterStart(const std::vector<unsigned short>& units, long at) {
    // Both ends of the text count as starts, which also keeps the index below within the vector.
    if (at <= 0 || at >= long(units.size())) return true;
    const unsigned short u = units[size_t(at)];
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    return !(u >= 0x0300 && u <= 0x036F) && !(u >= 0x1AB0 && u <= 0x1AFF) && !(u >= 0x20D0 && u <= 0x20FF) &&
           !(u >= 0xFE20 && u <= 0xFE2F) && u != 0x200D && !(u >= 0xFE00 && u <= 0xFE0F);
}

// Moves forward only, so a cut may take more than was asked but does not take less.
long NextClusterStart(const std::vector<unsigned short>& units, long at) {
    while (at < long(units.size()) && !IsClusterStart(units, at)) ++at;
    return at;
}

} // namespace

long UEncodedNames::GetVideoNameBuffer(const TFSSpec& source, const tAssetEncodingSettings& s, char* buffer,
                                       Encoding e) {
    const unsigned hash = HashFileID(source);
    const char* extension = s.videoFormat == 3 ? "m2v" : "m1v";
    // Both values are steps, not exact settings: 4,500,000 bit/s gives 45, quality 0 to 49 gives
    // Q1 and 50 gives Q2. Settings that fall within the same steps share a name.
    const long rate = s.videoBitRate / 100000, quality = s.quality / 50 + 1;
    int length = 0;
    switch (e) {
    case kPlain:
        length = std::snprintf(buffer, kBufferSize, ".%s.%dx%d.%ldMb.Q%ld.%04X.%s", Standard(s.standard), s.width,
                               s.height, rate, quality, hash, extension);
        break;
    case kMixedWithSubpictures:
        // Mixed picture sizes have no single width and height, so the word "mixed" stands in their
        // place.
        length = std::snprintf(buffer, kBufferSize, ".%s.mixed.%ldMb.Q%ld.%04X+Sub.%s", Standard(s.standard), rate,
                               quality, hash, extension);
        break;
    case kWithSubpictures:
        length = std::snprintf(buffer, kBufferSize, ".%s.%dx%d.%ldMb.Q%ld.%04X+Sub.%s", Standard(s.standard),
                               s.width, s.height, rate, quality, hash, extension);
        break;
    default:
        return 0;
    }
    // snprintf returns the length it wanted to write; the result is limited to the 99 characters
    // that fit before the terminator.
    return length < kBufferSize ? length : kBufferSize - 1;
}

long UEncodedNames::GetAudioNameBuffer(const TFSSpec& source, const tAssetEncodingSettings& s, char* buffer) {
    const unsigned hash = HashFileID(source);
    int length;
    // Format 1 has no bit rate in its name, and format 3 adds the encoder option. Rates are whole
    // thousands, so 44100 is written as 44kHz.
    if (s.audioFormat == 1)
        length = std::snprintf(buffer, kBufferSize, ".%dkHz.%04X.%s", s.sampleRate / 1000, hash, "aiff");
    else if (s.audioFormat == 3)
        length = std::snprintf(buffer, kBufferSize, ".%dkBit.%dkHz.P%d.%04X.%s", s.audioBitRate / 1000,
                               s.sampleRate / 1000, s.audioEncoderOption, hash, "m1a");
    else
        length = std::snprintf(buffer, kBufferSize, ".%dkBit.%dkHz.%04X.%s", s.audioBitRate / 1000,
                               s.sampleRate / 1000, hash, s.audioFormat == 2 ? "ac3" : "Unknown");
    return length < kBufferSize ? length : kBufferSize - 1;
}

TCFString UEncodedNames::GetEncodedVideoName(const TFSSpec& source, const tAssetEncodingSettings& settings,
                                             Encoding e) {
    char buffer[kBufferSize];
    const long length = GetVideoNameBuffer(source, settings, buffer, e);
    // For an unknown encoding the buffer was not written and must not be read.
    if (length == 0) return TCFString();
    return AppendGeneratedName(source.GetName(), buffer, length);
}

TCFString UEncodedNames::GetEncodedAudioName(const TFSSpec& source, const tAssetEncodingSettings& settings) {
    char buffer[kBufferSize];
    const long length = GetAudioNameBuffer(source, settings, buffer);
    return AppendGeneratedName(source.GetName(), buffer, length);
}

TCFString UEncodedNames::AppendGeneratedName(const TCFString& name, const char* suffix, long suffixLength) {
    TCFString base = name.RemoveSuffix();
    // Only the base is shortened: the generated part carries the hash and extension by which the
    // file is recognised. Lengths are counted in UTF-16 units.
    const long excess = suffixLength + base.Length() - kLongestName;
    if (excess > 0) base = Truncate(base, excess);
    return base + TCFString(std::string(suffix, size_t(suffixLength)).c_str(), kCFStringEncodingASCII);
}

// The cut lies in the middle, so that both the start and the end of the
// name stay recognisable.
TCFString UEncodedNames::Truncate(const TCFString& text, long excess) {
    const long length = text.Length();
    std::vector<unsigned short> units(size_t(length) + 1);
    if (length) text.Unicode(length, units.data());
    units.resize(size_t(length));
    // With 240 units and an excess of 13, start is 126 and end is 140. The result has 126 + 1 +
    // 100 = 227 units, which leaves 28 for the generated part within the 255 allowed.
    const long start = NextClusterStart(units, (length + excess) / 2);
    // The extra unit makes up for the "_" put in below. Both edges are moved to cluster starts so
    // that no surrogate pair or combined character is split.
    const long end = NextClusterStart(units, start + excess + 1);
    if (start >= length || end > length) return text;
    std::vector<unsigned short> out(units.begin(), units.begin() + start);
    out.push_back('_');
    out.insert(out.end(), units.begin() + end, units.end());
    return TCFString((unsigned long)out.size(), out.data());
}

UInt32 UEncodedNames::GetFileID(const TFSSpec& file) {
    try {
        // A missing file and a failing lookup both give 0, so callers get an ID without having to
        // handle exceptions.
        return file.Exists() ? file.GetNodeID() : 0;
    } catch (...) {
        return 0;
    }
}

UInt16 UEncodedNames::HashFileID(const TFSSpec& file) {
    const UInt32 id = GetFileID(file);
    // Stays zero if the date cannot be read, so hashing goes on with what is known.
    UTCDateTime date{};
    try {
        if (file.Exists()) date = file.GetModificationDate();
    } catch (...) {
    }
    // The bytes are laid out high byte first, so the hash does not depend on the host's byte
    // order. Because the date is included, a modified source normally gets another hash, and an
    // encoding of its earlier contents is not taken for a current one.
    const UInt8 bytes[12] = {UInt8(id >> 24),         UInt8(id >> 16),         UInt8(id >> 8),
                             UInt8(id),               UInt8(date.highSeconds >> 8), UInt8(date.highSeconds),
                             UInt8(date.lowSeconds >> 24), UInt8(date.lowSeconds >> 16), UInt8(date.lowSeconds >> 8),
                             UInt8(date.lowSeconds),  UInt8(date.fraction >> 8), UInt8(date.fraction)};
    return CRC16(bytes, sizeof bytes, 0);
}

void UEncodedNames::DeleteEncodedFiles(const KavorMediaAsset& asset) {
    if (asset.IsSlideShowAsset()) {
        const auto& show = static_cast<const KavorMediaAssetSlideshow&>(asset);
        // Each slide is a source of its own, so the show's streams are deleted slide by slide;
        // slide numbers start at 1.
        for (long i = 1; i <= show.GetNumberOfItems(); ++i) DeleteEncodedFiles(*show.GetNthSlide(i));
        return;
    }
    TCFString videoBase, audioBase;
    // A base left empty or a hash left at 0 switches off that half of the matching below.
    long videoHash = 0, audioHash = 0;
    if (const CFileInfo* video = asset.GetFileInfo()) {
        videoBase = video->GetFSSpec().GetName().RemoveSuffix();
        videoHash = HashFileID(video->GetFSSpec());
    }
    const CFileInfo* audio = asset.GetAudioFileInfo();
    if (audio && audio->HasAudio()) {
        audioBase = audio->GetFSSpec().GetName().RemoveSuffix();
        audioHash = HashFileID(audio->GetFSSpec());
    }
    DeleteEncodedFiles(videoBase, videoHash, audioBase, audioHash);
}

// Only names this program gives its streams go: the base, the generated
// part and the source's hash before one of the stream extensions.
void UEncodedNames::DeleteEncodedFiles(const TCFString& videoBase, long videoHash, const TCFString& audioBase,
                                       long audioHash) {
    const std::string folder = UKavorConvertedItems::GetConvertedItemsFolder(short(0)).GetPosixPath();
    const std::string video = UTF8(videoBase), audio = UTF8(audioBase);
    std::error_code error;
    // The listing is completed before anything is removed, since it is unspecified whether a
    // running directory iteration notices deletions.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) files.push_back(entry.path());
    auto tail = [](long hash, const char* extension) {
        char text[32];
        // Has to match the end of the built names: hash 0x0A3F with "m2v" gives ".0A3F.m2v",
        // padded to four digits like the %04X there.
        std::snprintf(text, sizeof text, ".%04lX.%s", hash, extension);
        return std::string(text);
    };
    for (const std::filesystem::path& file : files) {
        const std::string name = file.filename().string();
        bool matched = false;
        // An empty base has to be excluded, as every name starts with it. The prefix alone is not
        // enough either: "film" also begins "film2", and the hash tells the two sources apart.
        if (!video.empty() && videoHash && name.rfind(video, 0) == 0)
            for (const char* extension : kExtensions)
                if (EndsWith(name, tail(videoHash, extension))) matched = true, std::filesystem::remove(file, error);
        // A video and its separate sound file can share a base, so a file already removed as video
        // is not tried again as audio.
        if (!matched && !audio.empty() && audioHash && name.rfind(audio, 0) == 0)
            for (const char* extension : kExtensions)
                if (EndsWith(name, tail(audioHash, extension)) && std::filesystem::exists(file, error))
                    std::filesystem::remove(file, error);
    }
}
