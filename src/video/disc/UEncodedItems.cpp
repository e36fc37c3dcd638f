/*
 * Keeps two tables, keyed by asset address, of what the encoding made of movies and slides, and
 * builds the index of a program stream. IndexStream reads whole packs in order and lets ScanPack
 * look into each for picture starts and time stamps. RemoveConverted finds its files through the
 * movie table, so it has to run before Clear empties it.
 */
#include "src/video/disc/UEncodedItems.h"

#include "base/Endian.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/video/disc/VirtualBigFile.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr long kPack = 2324;

// Map entries stay where they are when others are added, so a pointer from GetMovie holds until
// Clear; setting the same asset again changes the entry behind it.
std::map<const KavorMediaAsset*, tEncodedMovie>& Movies() {
    static std::map<const KavorMediaAsset*, tEncodedMovie> movies;
    return movies;
}

std::map<const KavorMediaAsset*, TFSSpec>& Stills() {
    static std::map<const KavorMediaAsset*, TFSSpec> stills;
    return stills;
}

// Joins the 33 bits of an MPEG time stamp, dropping the marker bits between them. The bytes 21 00
// 05 BF 21 (hex) give 65536 + 24448 + 16 = 90000, one second.
SInt64 TimeStamp(const UInt8* p) {
    return SInt64(p[0] & 0x0E) << 29 | SInt64(p[1]) << 22 | SInt64(p[2] & 0xFE) << 14 | SInt64(p[3]) << 7 |
           SInt64(p[4]) >> 1;
}

// The PTS of the first video packet of a pack that has one, and whether the
// pack carries the start of a group of pictures or a sequence header.
bool ScanPack(const UInt8* pack, SInt64& pts, bool& ptsFound) {
    bool start = false;
    ptsFound = false;
    for (long at = 0; at + 4 <= kPack; ++at) {
        if (pack[at] != 0 || pack[at + 1] != 0 || pack[at + 2] != 1) continue;
        const UInt8 code = pack[at + 3];
        if (code == 0xB3 || code == 0xB8) start = true;
        if (code < 0xE0 || code > 0xEF || ptsFound || at + 9 > kPack) continue;
        const UInt8* h = pack + at + 6;
        if ((h[0] & 0xC0) == 0x80) {  // MPEG-2
            // The time stamp's five bytes follow six bytes of start code and length and three of
            // flags and header length, hence 14.
            if ((h[1] & 0x80) && at + 14 <= kPack) {
                pts = TimeStamp(h + 3);
                ptsFound = true;
            }
            continue;
        }
        // An MPEG-1 packet may have up to 16 stuffing bytes and a two-byte buffer size, marked by
        // the bits 01, before its time stamp.
        long i = 0;
        while (i < 16 && at + 6 + i < kPack && h[i] == 0xFF) ++i;
        if ((h[i] & 0xC0) == 0x40) i += 2;
        // The mask accepts both 0010 (PTS alone) and 0011 (PTS and DTS); the PTS comes first in
        // either case.
        if (at + 6 + i + 5 <= kPack && (h[i] & 0xE0) == 0x20) {
            pts = TimeStamp(h + i);
            ptsFound = true;
        }
    }
    return start;
}

} // namespace

void UEncodedItems::SetMovie(const KavorMediaAsset* asset, const tEncodedMovie& movie) { Movies()[asset] = movie; }

const tEncodedMovie* UEncodedItems::GetMovie(const KavorMediaAsset* asset) {
    auto found = Movies().find(asset);
    return found == Movies().end() ? nullptr : &found->second;
}

void UEncodedItems::SetStill(const KavorMediaAsset* asset, const TFSSpec& item) { Stills()[asset] = item; }

const TFSSpec* UEncodedItems::GetStill(const KavorMediaAsset* asset) {
    auto found = Stills().find(asset);
    return found == Stills().end() ? nullptr : &found->second;
}

void UEncodedItems::RemoveConverted() {
    auto remove = [](const TFSSpec& spec) {
        try {
            if (spec.IsValid() && spec.Exists()) UFSSpec::Delete(spec, false);
        } catch (...) {
        }
    };
    for (const auto& [asset, movie] : Movies()) {
        if (!movie.converter || !movie.folder.IsValid()) continue;
        // Only what lies in the movie's own folder: a stream that was not
        // encoded again is the user's source.
        const std::string inside = movie.folder.GetPosixPath() + "/";
        // The slash at the end of the folder's path keeps "A VCD" from matching a file in "A VCD
        // 2".
        for (const TFSSpec& spec : {movie.converter->GetPass2VideoSpec(), movie.converter->GetPass2AudioSpec()})
            if (spec.IsValid() && spec.GetPosixPath().rfind(inside, 0) == 0) remove(spec);
        remove(movie.folder);
    }
}

void UEncodedItems::Clear() {
    Movies().clear();
    Stills().clear();
}

std::vector<tStreamRecord> UEncodedItems::IndexStream(const TFSSpec& file) {
    VirtualBigFile stream(file);
    stream.Open();
    std::vector<tStreamRecord> records;
    try {
        records = IndexStream(stream, UFSSpec::GetLength(file, false).Value());
    } catch (...) {
        stream.Close();
        throw;
    }
    stream.Close();
    return records;
}

std::vector<tStreamRecord> UEncodedItems::IndexStream(VirtualFileContents& stream, SInt64 bytes) {
    std::vector<tStreamRecord> records;
    // A partial pack at the end is not read: 5000 bytes count as 2 packs.
    const SInt64 packs = bytes / kPack;
    std::vector<UInt8> pack(kPack);
    bool pending = false;
    long pendingSector = 0;
    for (SInt64 n = 0; n < packs; ++n) {
        stream.Read(pack.data(), kPack);
        SInt64 pts = 0;
        bool ptsFound = false;
        const bool start = ScanPack(pack.data(), pts, ptsFound);
        // The sector of the first start is held until a time stamp turns up, perhaps in a later
        // pack. A start in pack 7 with the next PTS in pack 8 gives sector 7 with that time, and
        // starts met in between add no record.
        if (start && !pending) {
            pending = true;
            pendingSector = long(n);
        }
        if (pending && ptsFound) {
            records.push_back(tStreamRecord{pendingSector, pts});
            pending = false;
        }
    }
    return records;
}
