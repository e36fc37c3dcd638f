/*
 * Turns a picture into a segment play item: it is compressed to an MPEG still, split into packs,
 * and each pack is framed as one raw sector. EncodePictureFile names the item and loads the
 * picture, EncodeWorld calls EncodePacks, and WriteSegmentPlayItem writes the file. The pack
 * counts e and f link the last two, since a mixed item is rearranged in the same buffer at
 * positions computed from them. Items are written under a temporary name and renamed when
 * complete, because EncodePictureFile takes an existing file of the right name as finished.
 */
#include "src/video/vcd/UVCDStills.h"

#include "base/MacErrors.h"
#include "quicktime/MPEGStillCompression.h"
#include "src/assets/model/UEncodedNames.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/video/vcd/CStillMultiplexer.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr SInt32 kNoObject = 'nilP';
constexpr int kFirstQuantiser = 2, kLastQuantiser = 31;
constexpr long kMostPacks = UVCDStills::kCacheSize / UVCDStills::kPackSize;
// This is 0x62 with the bits 0x80 and 0x01 added, so a sector marked as last keeps the submode
// bits of the others.
constexpr UInt8 kEndSubmode = 0xE3;
constexpr UInt8 kNormal[4] = {1, 2, 0x62, 0x1F};
constexpr UInt8 kHigh[4] = {1, 3, 0x62, 0x3F};
constexpr UInt8 kOther[4] = {1, 1, 0x62, 0x80};
// The normal picture's buffer, in KiB, in a mixed item's system header.
constexpr long kNormalBufferKiB = 46;

struct WorldFree {
    void operator()(GWorldPtr w) const { DisposeGWorld(w); }
};


void Subheader(UInt8* out, const UInt8* base, bool last) {
    std::memcpy(out, base, 4);
    if (last) out[2] = kEndSubmode;
}

} // namespace

std::vector<UInt8> UVCDStills::EncodePicture(GWorldPtr world, const UVideoStills::tSettings& row, int quantiser,
                                             long bitRate) {
    PixMapHandle map = GetGWorldPixMap(world);
    LockPixels(map);
    Rect bounds;
    GetPixBounds(map, &bounds);
    MPEGStillParameters p;
    p.version = row.format == 3 ? 2 : 1;
    p.width = row.width;
    p.height = row.height;
    p.pal = row.standard == 2;
    p.bitRate = bitRate;
    p.bufferBytes = row.bufferSize;
    p.quantiser = quantiser;
    std::vector<UInt8> es;
    const OSErr err = CompressMPEGStill(reinterpret_cast<const UInt32*>(GetPixBaseAddr(map)), GetPixRowBytes(map),
                                        bounds.right - bounds.left, bounds.bottom - bounds.top, p, es);
    // Unlocked before err is looked at, so that a failed compression does not leave the pixels
    // locked.
    UnlockPixels(map);
    if (err) LException::Throw(err);
    return es;
}

TCFString UVCDStills::ItemName(long n, bool svcd) {
    if (n < 1 || n > kMostItems) LException::Throw(paramErr);
    char name[16];
    std::snprintf(name, sizeof name, "ITEM%04ld.%s", n, svcd ? "MPG" : "DAT");
    return TCFString(name);
}

void UVCDStills::ItemName(long n, unsigned char* buffer, bool svcd) {
    ItemName(n, svcd).PString(buffer, 255);
}

// Starts with the finest quantiser and encodes again with the next coarser one until the pack
// count is accepted; a mixed item uses the same quantiser for both pictures. If 31 is still too
// fine, it ends with memFullErr. e and f are set only when packs are returned.
std::vector<UInt8> UVCDStills::EncodePacks(GWorldPtr world, UVideoStills::EStillSettings s, long& e, long& f) {
    const bool mixed = s == UVideoStills::kVCDMenuNTSC || s == UVideoStills::kVCDMenuPAL;
    const bool pal = UVideoStills::IsPAL(s);
    for (int q = kFirstQuantiser; q <= kLastQuantiser; ++q) {
        std::vector<UInt8> packs;
        if (!mixed) {
            const auto& row = UVideoStills::Settings(s);
            const std::vector<UInt8> es = EncodePicture(world, row, q, row.bitRate);
            CStillMultiplexer mux(row.format == 3, row.streamID, row.bufferSize);
            // The 1 is the system-header pack. The total is needed before packing because the time
            // stamp depends on it: 60 data packs give 61 in all and a stamp of 63 sector times.
            const long total = 1 + mux.DataPacks(long(es.size()), true);
            if (total > kMostPacks) continue;
            mux.AddSystemHeaderPack(packs, {{row.streamID, row.bufferSize}});
            mux.AddDataPacks(packs, es, UInt32(total + 2) * CStillMultiplexer::kSectorTicks, true);
            e = mux.PacksWritten();
            f = 0;
            return packs;
        }
        const auto& normal = UVideoStills::Settings(pal ? UVideoStills::kVCDNormalPAL : UVideoStills::kVCDNormalNTSC);
        const auto& high = UVideoStills::Settings(pal ? UVideoStills::kVCDHighPAL : UVideoStills::kVCDHighNTSC);
        const std::vector<UInt8> small = EncodePicture(world, normal, q, normal.bitRate), large = EncodePicture(world, high, q, high.bitRate);
        CStillMultiplexer first(false, normal.streamID, normal.bufferSize), second(false, high.streamID, high.bufferSize);
        const long k = first.DataPacks(long(small.size()), false), m = second.DataPacks(long(large.size()), false);
        // The shape the mixing below wants: the normal picture is the
        // system-header pack, its data and two closing packs; the high one
        // its data and three padding packs, so that the three sectors that
        // end the item carry no picture data.
        const long normalPacks = k + 3, highPacks = m + 3;
        if (normalPacks + highPacks - 2 > kMostPacks) continue;
        // Both pictures carry the same stamp. With 20 and 100 data packs, normalPacks is 23,
        // highPacks is 103 and the stamp is 128 sector times.
        const UInt32 pts = UInt32(normalPacks + highPacks + 2) * CStillMultiplexer::kSectorTicks;
        first.AddSystemHeaderPack(packs, {{normal.streamID, normal.bufferSize}});
        first.AddDataPacks(packs, small, pts, false);
        first.AddPaddingPack(packs, false);
        first.AddPaddingPack(packs, true);
        second.AddDataPacks(packs, large, pts, false);
        for (int pad = 0; pad < 3; ++pad) second.AddPaddingPack(packs, false);
        e = normalPacks;
        f = highPacks;
        return packs;
    }
    LException::Throw(memFullErr);
}

void UVCDStills::EncodeWorld(GWorldPtr world, UVideoStills::EStillSettings s, const TFSSpec& target) {
    if (!world) LException::Throw(kNoObject);
    long e = 0, f = 0;
    std::vector<UInt8> packs = EncodePacks(world, s, e, f);
    if (long(packs.size()) > kCacheSize) LException::Throw(memFullErr);
    WriteSegmentPlayItem(target, packs, s, e, f);
}

TFSSpec UVCDStills::EncodePictureFile(const TFSSpec& source, UVideoStills::EStillSettings s, const TFSSpec& folder) {
    char suffix[24];
    // The setting number gives one picture a separate item for each setting, and the hash helps to
    // tell apart pictures of the same name, as in .1A2B.S3.DAT.
    std::snprintf(suffix, sizeof suffix, ".%04X.S%ld.%s", unsigned(UEncodedNames::HashFileID(source)), long(s),
                  UVideoStills::IsVCDSetting(s) ? "DAT" : "MPG");
    TFSSpec target = folder;
    target.SetName(UEncodedNames::AppendGeneratedName(source.GetName().RemoveSuffix(), suffix, long(std::strlen(suffix))));
    if (target.Exists()) return target;
    std::unique_ptr<OpaqueGrafPtr, WorldFree> world(UGrafUtils::FileToGWorld(source, 0, nullptr));
    if (!world) LException::Throw(kNoObject);
    EncodeWorld(world.get(), s, target);
    return target;
}

// The block must hold 2352 bytes. The subheader goes in twice, at 16 and 20, and the pack fills
// bytes 24 to 2347; the 16 bytes before and the 4 after stay zero.
void UVCDStills::DumpBytesWithSubheader(CBigFile& file, UInt8* block, const UInt8* pack, const UInt8* subheader) {
    std::memset(block, 0, kRawSize);
    std::memcpy(block + 24, pack, kPackSize);
    std::memcpy(block + 16, subheader, 4);
    std::memcpy(block + 20, subheader, 4);
    file.WriteSome(block, kRawSize);
}

// Gives pack k the clock of its final place, k sector times, since the reordering has moved packs
// from where they were made. Packs that do not begin with the start code 00 00 01 BA are left
// alone.
void UVCDStills::ModifyMixedResolutionPicture(UInt8* cache, long count, long highBound) {
    for (long k = 0; k < count; ++k) {
        UInt8* pack = cache + k * kPackSize;
        if (!(pack[0] == 0 && pack[1] == 0 && pack[2] == 1 && pack[3] == 0xBA)) continue;
        long at = CStillMultiplexer::WritePackHeader(pack, false, UInt64(k) * CStillMultiplexer::kSectorTicks,
                                                     CStillMultiplexer::kVCDMuxRate);
        if (k != 0) continue;
        // The first pack was made for the normal picture alone, so its system header is replaced
        // by one that declares both streams, and padding fills the pack up again behind it.
        at += CStillMultiplexer::WriteSystemHeader(pack + at, false, CStillMultiplexer::kVCDMuxRate,
                                                   {{0xE1, kNormalBufferKiB * 1024}, {0xE2, highBound}});
        CStillMultiplexer::WritePadding(pack + at, kPackSize - at);
    }
}

void UVCDStills::WriteSegmentPlayItem(const TFSSpec& target, std::vector<UInt8>& cache, UVideoStills::EStillSettings s,
                                      long e, long f) {
    TFSSpec temporary = target;
    temporary.SetName(target.GetName() + TCFString(".tmp"));
    if (temporary.Exists()) UFSSpec::Delete(temporary, true);
    UFSSpec::CreateFile(temporary, kItemCreator, kItemType);
    try {
        CBigFile file(temporary, false);
        file.Open(fsRdWrPerm);
        std::vector<UInt8> block(kRawSize);
        UInt8 sub[4];
        const bool mixed = s == UVideoStills::kVCDMenuNTSC || s == UVideoStills::kVCDMenuPAL;
        if (!mixed) {
            const long n = long(cache.size()) / kPackSize;
            const UInt8* base = UVideoStills::IsVCDSetting(s) ? kNormal : kOther;
            for (long i = 0; i < n; ++i) {
                Subheader(sub, base, i == n - 1);
                DumpBytesWithSubheader(file, block.data(), cache.data() + i * kPackSize, sub);
            }
        } else {
            // With e 23 and f 103, pack 21 is the first closing pack of the normal picture. It is
            // saved, packs 23 to 125 move down to 21 to 123 over both closing packs, and the saved
            // one then replaces the middle one of the three padding packs, at 122.
            std::vector<UInt8> kept(cache.begin() + (e - 2) * kPackSize, cache.begin() + (e - 1) * kPackSize);
            std::memmove(cache.data() + (e - 2) * kPackSize, cache.data() + e * kPackSize, size_t(f * kPackSize));
            std::memcpy(cache.data() + (e + f - 4) * kPackSize, kept.data(), kPackSize);
            ModifyMixedResolutionPicture(cache.data(), e + f - 1, (f - 2) * 2304);
            const long n = e + f - 2;
            for (long i = 0; i < n; ++i) {
                // In the same example n is 124: sector 0 and sectors 21 to 120 go to the high
                // channel, 1 to 20 to the normal one. The three closing sectors are high, normal,
                // high with the end submode, so both channels get an end mark.
                if (i == 0 || (i >= e - 2 && i <= n - 4))
                    Subheader(sub, kHigh, false);
                else if (i < e - 2)
                    Subheader(sub, kNormal, false);
                else if (i == n - 3 || i == n - 1)
                    Subheader(sub, kHigh, true);
                else
                    Subheader(sub, kNormal, true);
                DumpBytesWithSubheader(file, block.data(), cache.data() + i * kPackSize, sub);
            }
        }
        file.Close();
        // The old item stays in place until the new one is written and closed; a failure before
        // this removes only the temporary file.
        if (target.Exists()) UFSSpec::Delete(target, true);
        UFSSpec::Rename(temporary, target.GetName());
    } catch (...) {
        UFSSpec::Delete(temporary, false);
        throw;
    }
}
