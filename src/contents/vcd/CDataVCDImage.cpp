/*
 * Splits the image of a whole disc into its data track and its MPEG tracks by reading the ISO 9660
 * tree straight from raw sectors. GetAVTracks leads: GetAVInfo finds the folder through GetMPEGDir
 * and collects matching records with WalkFolder, then the track lengths are worked out and
 * UseClonedFile gives each new content its part of the image. Sector numbers count from fOffset
 * and the bounds come from fLength, so the search has to run while fLength still covers the whole
 * image.
 */
#include "src/contents/vcd/CDataVCDImage.h"

#include "base/Endian.h"
#include "carbon/processes/Sound.h"
#include "src/contents/ScrambleBlock.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/CRecorder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr long kUserData = 24;
constexpr long kBlock = 2048;
// ISO 9660 leaves sectors 0 to 15 to the system; the volume descriptors begin here.
constexpr long kDescriptorSector = 16;
constexpr long kRootRecord = 156;
constexpr long kMinRecord = 34;
constexpr long kTrackPregap = 150;
// An MPEG track begins and ends with margins of empty sectors.
constexpr long kFrontMargin = 30, kMargins = 75;
constexpr UInt32 kPackStart = 0x000001BA;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(UInt8(a[i])) != std::tolower(UInt8(b[i]))) return false;
    return true;
}

std::string Text(const unsigned char* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

std::string PatternText(short item) {
    Str255 text;
    TCFString(CDataVCDImage::kNamePatterns, item).PString(text, 255);
    return Text(text);
}

} // namespace

// The number is written as two digits, so track 7 looks for "07"; from 100 on only the last two
// digits count. A pattern without "nn" matches nothing.
bool IsAVTrackName(const unsigned char* name, short track) {
    const std::string wanted = Text(name);
    const char digits[2] = {char('0' + (track / 10) % 10), char('0' + track % 10)};
    for (short item = CDataVCDImage::kFirstNamePattern; item <= CDataVCDImage::kLastNamePattern; ++item) {
        std::string pattern = PatternText(item);
        const size_t at = pattern.find("nn");
        if (at == std::string::npos) continue;
        pattern[at] = digits[0];
        pattern[at + 1] = digits[1];
        if (SameIgnoringCase(wanted, pattern) || SameIgnoringCase(wanted, pattern + ";1")) return true;
    }
    return false;
}

CDataVCDImage::CDataVCDImage() = default;

CDataVCDImage::~CDataVCDImage() = default;

Boolean CDataVCDImage::CheckImageFile(CBigFile* file) { return CDataCDIImage::CheckImageFile(file); }

long CDataVCDImage::GetNumSectors() {
    long gap = 0;
    CRecorder::GetRecorderDataTrackSpacing(CRecorder::kAnyDisc, &gap, nullptr);
    return long(fLength / kRawSize) - gap;
}

TCFString CDataVCDImage::GetStoredName() const { return TCFString(fName); }

void CDataVCDImage::GetDescription(TCFString& name, TCFString& detail, TCFString* format) {
    CDataCDIImage::GetDescription(name, detail, format);
    if (fName[0] != 0) name = GetStoredName();
}

void CDataVCDImage::UseClonedFile(CBigFile* file, SInt64 offset, SInt64 length, unsigned char scrambled,
                                  const unsigned char* name) {
    // The image is opened anew before the old file is deleted, so a failed open leaves this
    // content as it was, and each content has a file object of its own to delete.
    auto clone = std::make_unique<CBigFile>(file->GetFSSpec(), true);
    clone->Open(fsRdPerm);
    delete fFile;
    fFile = clone.release();
    fOffset = offset;
    fLength = length;
    fScrambled = scrambled != 0;
    const UInt8 n = std::min<UInt8>(name[0], 31);
    fName[0] = n;
    std::memcpy(fName + 1, name + 1, n);
}

void CDataVCDImage::ReadBlocks(long sector, long count, char* buffer) {
    fFile->Read(buffer, count * kRawSize, Int64(SInt64(sector) * kRawSize + fOffset));
    if (fScrambled) ScrambleBlocks(buffer, count);
}

// The buffer holds a single raw sector and is overwritten for each further one, so visit must copy
// what it wants to keep. kNoFiles means only that the walk ended without visit stopping it.
template <typename Visit> short CDataVCDImage::WalkFolder(long extent, char* buffer, Visit visit) {
    const long imageSectors = long(fLength / kRawSize);
    if (extent < 0 || extent >= imageSectors) return kNoVolume;
    ReadBlocks(extent, 1, buffer);
    const UInt8* first = reinterpret_cast<const UInt8*>(buffer + kUserData);
    if (first[0] < kMinRecord - 1) return kNoVolume;
    // The folder's own record comes first and holds its length in bytes: 5000 gives (5000 + 2047)
    // / 2048 = 3 sectors.
    const long sectors = long((SInt64(ReadBE32(first + 14)) + kBlock - 1) / kBlock);
    if (sectors < 1 || sectors > imageSectors - extent) return kNoVolume;
    for (long s = 0; s < sectors; ++s) {
        if (s > 0) ReadBlocks(extent + s, 1, buffer);
        const UInt8* data = reinterpret_cast<const UInt8*>(buffer + kUserData);
        long at = 0;
        // Records do not cross sectors, so a zero length byte ends only this sector and the walk
        // goes on with the next.
        for (int skip = s == 0 ? 2 : 0; at < kBlock && data[at] != 0; at += data[at]) {
            const long length = data[at];
            // The order matters: the first two tests place the name length at offset 32 inside the
            // sector before the third reads it.
            if (length < kMinRecord - 1 || at + length > kBlock || 33 + data[at + 32] > length) return kNoVolume;
            if (skip > 0) {
                --skip;
                continue;
            }
            if (visit(data + at)) return kFound;
        }
    }
    return kNoFiles;
}

short CDataVCDImage::GetMPEGDir(long* extent, char* buffer, const unsigned char* folderName) {
    if (fLength < (kDescriptorSector + 1) * kRawSize) return kNoVolume;
    ReadBlocks(kDescriptorSector, 1, buffer);
    const char* descriptor = buffer + kUserData;
    if (descriptor[0] != 1 || descriptor[1] != 'C' || descriptor[2] != 'D') return kNoVolume;
    // The volume name is padded at its end; fName takes at most 31 characters, and is set even
    // when the folder then proves missing.
    long n = 31;
    while (n > 0 && (descriptor[40 + n - 1] == ' ' || descriptor[40 + n - 1] == 0))
        --n;
    fName[0] = UInt8(n);
    std::memcpy(fName + 1, descriptor + 40, size_t(n));
    const long root = long(ReadBE32(descriptor + kRootRecord + 6));
    const std::string wanted = Text(folderName);
    bool found = false;
    const short result = WalkFolder(root, buffer, [&](const UInt8* record) {
        if (!(record[25] & 2)) return false;
        if (!SameIgnoringCase(std::string(reinterpret_cast<const char*>(record + 33), record[32]), wanted))
            return false;
        *extent = long(ReadBE32(record + 6));
        found = true;
        return true;
    });
    if (found) return kFound;
    // A walk without a match becomes kNoFolder, the one result on which GetAVInfo tries the other
    // folder name.
    return result == kNoVolume ? kNoVolume : kNoFolder;
}

// Most images name the whole track, margins included, as the MPEG file;
// others name only the stream, which then begins with a pack.
bool CDataVCDImage::ExtentHoldsMargins(long location) {
    if (location < 0 || location >= long(fLength / kRawSize)) return false;
    std::vector<char> sector(kRawSize);
    ReadBlocks(location, 1, sector.data());
    return ReadBE32(sector.data() + kUserData) != kPackStart;
}

short CDataVCDImage::GetAVInfo(std::vector<tAVTrack>& list) {
    std::vector<char> buffer(kRawSize);
    long extent = 0;
    fSVCD = false;
    static const unsigned char kMPEGAV[] = {6, 'M', 'P', 'E', 'G', 'A', 'V'};
    static const unsigned char kMPEG2[] = {5, 'M', 'P', 'E', 'G', '2'};
    short result = GetMPEGDir(&extent, buffer.data(), kMPEGAV);
    if (result == kNoFolder) {
        result = GetMPEGDir(&extent, buffer.data(), kMPEG2);
        if (result == kFound) fSVCD = true;
    }
    if (result != kFound) return result;
    bool damaged = false;
    result = WalkFolder(extent, buffer.data(), [&](const UInt8* record) {
        if (record[25] & 2) return false;
        Str255 name;
        name[0] = record[32];
        std::memcpy(name + 1, record + 33, record[32]);
        // Only the next number in turn is accepted, so files numbered 1 and 3 give a list of one,
        // and a file met ahead of its turn is passed over.
        if (!IsAVTrackName(name, short(list.size() + 1))) return false;
        const long location = long(ReadBE32(record + 6));
        const long blocks = long(ReadBE32(record + 14) / kBlock);
        tAVTrack track{location, blocks, {0}};
        // A bare stream is widened to the whole track: location 1000 with 500 blocks becomes start
        // 970 with 575 sectors, 30 in front and 45 behind.
        if (!ExtentHoldsMargins(location)) {
            track.start = location - kFrontMargin;
            track.sectors = blocks + kMargins;
        }
        if (track.start < 0) {
            damaged = true;
            return true;
        }
        track.name[0] = std::min<UInt8>(record[32], 31);
        std::memcpy(track.name + 1, record + 33, track.name[0]);
        list.push_back(track);
        return false;
    });
    // Stopping the walk early would read as kFound, so the flag tells a damaged tree apart. A walk
    // that ran to its end counts as found even with an empty list, which GetAVTracks checks.
    if (damaged) return kNoFiles;
    return result == kNoVolume ? kNoVolume : kFound;
}

CVoidPtrArray* CDataVCDImage::GetAVTracks() {
    std::vector<tAVTrack> list;
    short result = GetAVInfo(list);
    if (result == kFound && list.empty()) result = kNoFiles;
    if (result != kFound) {
        SysBeep(1);
        UMessenger::ParamText(TCFString(), fFile->GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, result);
        LException::Throw(kSilentErr);
    }
    // The lengths from the folder are replaced for all tracks but the last: starts of 1000 and
    // 3000 give 3000 - 1000 - 150 = 1850 sectors.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        list[i].sectors = list[i + 1].start - list[i].start - kTrackPregap;
    tAVTrack& last = list.back();
    const long wholeSectors = long(fLength / kRawSize);
    // The last track has no successor, so the image's end limits it. A track clipped here ends
    // exactly there and cannot gain the two sectors added below.
    if (wholeSectors < last.start + last.sectors) last.sectors = wholeSectors - last.start;
    if (wholeSectors >= last.start + last.sectors + 2) last.sectors += 2;
    // Tracks that overlap or run backwards show up as lengths of zero or less. This has to pass
    // before fLength is cut, so that a refused image keeps its full length.
    for (const tAVTrack& track : list) {
        if (track.sectors <= 0 || list.front().start < kTrackPregap) {
            SysBeep(1);
            UMessenger::ParamText(TCFString(), fFile->GetName(), TCFString(), TCFString());
            UMessenger::PostMessage(kMessages, kNoFiles);
            LException::Throw(kSilentErr);
        }
    }
    // The data track ends one pregap before the first MPEG track: a start of 600 leaves 450
    // sectors.
    fLength = SInt64(list.front().start - kTrackPregap) * kRawSize;
    auto tracks = std::make_unique<CVoidPtrArray>(short(list.size()));
    try {
        for (const tAVTrack& track : list) {
            auto content = std::make_unique<CDataVCDImage>();
            content->UseClonedFile(fFile, SInt64(track.start) * kRawSize + fOffset, SInt64(track.sectors) * kRawSize,
                                   fScrambled, track.name);
            tracks->Add(content.release());
        }
    } catch (...) {
        // The array holds untyped pointers, so the contents added so far are deleted one by one,
        // counting from 1.
        for (long i = 1; i <= tracks->GetNumItems(); ++i)
            delete static_cast<CDataVCDImage*>(tracks->NthItem(i));
        throw;
    }
    return tracks.release();
}
