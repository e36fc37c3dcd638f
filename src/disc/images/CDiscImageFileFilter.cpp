/*
 * Decides from a file's catalog entry whether the image chooser hides it. FilterImageFiles runs
 * its tests in an order that matters, since the first one that applies settles the answer;
 * FileAccepted fetches the entry and inverts the result, because true from the filter means
 * hidden.
 */
#include "src/disc/images/CDiscImageFileFilter.h"

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/readers/CCompressedImageReader.h"

#include <cctype>
#include <string>

namespace {

constexpr UInt32 kMinimumLength = 2048;
constexpr UInt32 kLongestSizeChecked = 0x7FFFFE00;

bool HasVideoOrMusicExtension(const unsigned char* name) {
    if (!name || name[0] < 4) return false;
    // The name is a Pascal string with its length in byte 0, so the last four characters of a
    // 9-character name start at byte 6.
    std::string tail(reinterpret_cast<const char*>(name + 1 + name[0] - 4), 4);
    for (char& c : tail)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".mpg" || tail == ".mp3" || tail == ".vob";
}

bool IsVideoOrMusicType(OSType type) {
    for (OSType code : {MakeFourCharCode("MPEG"), MakeFourCharCode("MPG "), MakeFourCharCode("Mp3 "),
                        MakeFourCharCode("MPG3"), MakeFourCharCode("M3U ")})
        if (type == code) return true;
    return false;
}

// A check that throws counts as "not compressed", which leaves the decision to the tests that
// follow it.
bool IsCompressedImage(const HFileInfo& file) {
    if (!file.ioNamePtr) return false;
    try {
        TFSSpec spec(file.ioVRefNum, UInt32(file.ioFlParID), TCFString(file.ioNamePtr));
        return CCompressedImageReader::IsCompressedImage(spec, nullptr);
    } catch (...) {
        return false;
    }
}

} // namespace

bool FilterImageFiles(CInfoPBRec* info) {
    const HFileInfo& file = info->hFileInfo;
    if (file.ioFlAttrib & kioFlAttribDirMask) return false;
    const UInt32 length = UInt32(file.ioFlLgLen);
    if (length < kMinimumLength) return true;
    const FInfo& finder = file.ioFlFndrInfo;
    if (finder.fdCreator == MakeFourCharCode("APPL") && finder.fdType != MakeFourCharCode("oneb")) return true;
    // Has to come before the length test: a compressed file's own length need not be a multiple of
    // a sector size.
    if (IsCompressedImage(file)) return false;
    if (HasVideoOrMusicExtension(file.ioNamePtr) || IsVideoOrMusicType(finder.fdType)) return true;
    // Longer files are shown without a look at their length.
    if (length > kLongestSizeChecked) return false;
    // One fitting size is enough: 1474560 bytes are 2880 times 512 and the file is shown, while
    // 2049 bytes fit none of the three and it is hidden.
    return length % 512 != 0 && length % 2056 != 0 && length % 2352 != 0;
}

bool CDiscImageFileFilter::FileAccepted(const TFSSpec& spec, const FInfo&) {
    CInfoPBRec info;
    if (GetInfoPBRecFromFSSpec(spec, info) != noErr) return false;
    return !FilterImageFiles(&info);
}
