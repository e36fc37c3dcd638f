/*
 * Builds the sectors of a still cell in memory and writes them to the VOB in one go, and fits a
 * picture file into the DVD frame. The picture and subpicture are multiplexed before the
 * navigation pack is made, because that pack holds their final sector numbers; it then replaces
 * the system sector that kept its place at the head. Sector numbers are absolute in the VOB, so
 * offsets into the page are found by subtracting first.
 */
#include "src/video/dvd/UDVDStillCell.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/media/conversion/UMediaConverter.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/video/dvd/CSubpicture.h"
#include "src/video/dvd/UDVDMenu.h"
#include "src/video/dvd/UNavPack.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An intra frame that fits the decoder buffer, and a subpicture of lines of
// at most 1440 bits.
constexpr unsigned long kMostPictureBytes = 256 * 1024;
constexpr unsigned long kMostSubpictureBytes = 128 * 1024;

// Copies a pack to the start of the buffer and ignores the sector number. That suits a run of two
// records, which yields a single pack; with more, later packs would overwrite earlier ones.
void MemNVDCallback(void* sector, unsigned long, void* buffer) {
    if (buffer) std::memcpy(buffer, sector, 2048);
}

} // namespace

void UDVDStillCell::Write(const TFSSpec& vob, unsigned long& first, unsigned long cell, GWorldPtr picture,
                          Subpicture subpicture, GWorldPtr highlight, const HLInfo* buttons, unsigned char pal) {
    std::vector<unsigned char> mpeg(kMostPictureBytes), spu;
    const unsigned long mpegBytes = UDVDMenu::GWorldToMPEG(picture, mpeg.data(), kMostPictureBytes, pal, nullptr);
    if (mpegBytes == 0) LException::Throw('nilP');
    unsigned long spuBytes = 0;
    if (subpicture != kNoSubpicture) {
        spu.resize(kMostSubpictureBytes);
        if (subpicture == kHighlightSubpicture) {
            SubpictureInfo info;
            CSubpicture::InitSubpictureInfo(info, pal != 0);
            spuBytes = CSubpicture::GWorldToSubpicture(highlight, &info, spu.data(), kMostSubpictureBytes);
        } else {
            spuBytes = CSubpicture::CreateBlankSubpicture(spu.data(), pal);
        }
        // The muxer below is handed the data past the header, so the length has to shrink by the
        // same amount.
        spuBytes -= CSubpicture::kHeaderBytes;
    }
    // The navigation pack, the picture's packets and the subpicture's, each
    // with a sector to spare.
    const unsigned long sectors = 1 + mpegBytes / 2012 + 2 + (spu.empty() ? 0 : spuBytes / 2016 + 2);
    std::vector<unsigned char> page(sectors * 2048);
    SInt64 clock = 0;
    unsigned long sector = UDVDMenu::MuxSystemSector(page.data(), first, clock);
    // Both lambdas capture sector by reference, so they follow it as the muxers move it on.
    auto room = [&] { return page.data() + (sector - first) * 2048; };
    auto left = [&] { return page.size() - (sector - first) * 2048; };
    sector = UDVDMenu::MuxVideoFrame(room(), left(), mpeg.data(), mpegBytes, sector, clock, UDVDMenu::kMenuPTS);
    const unsigned long pictureEnd = sector - 1;
    if (!spu.empty())
        sector = UDVDMenu::MuxSPUFrame(room(), left(), spu.data() + CSubpicture::kHeaderBytes, spuBytes, sector, clock,
                                       UDVDMenu::kMenuPTS);
    const unsigned long frame = pal ? 3600 : 3003;
    // Rounds 36000 ticks, 0.4 s at 90 kHz, up to whole frames: 10 frames or 36000 for PAL, 12
    // frames or 36036 for NTSC.
    const unsigned long vobuTicks = (36000 + frame - 1) / frame * frame;
    NV_PCK_Info records[2] = {};
    records[0].startSector = SInt32(first);
    records[0].sectorCount = SInt32(sector - first);
    records[0].refEndSector1 = SInt32(pictureEnd);
    records[0].videoStartTime = UDVDMenu::kMenuPTS;
    // An end after one frame lies strictly inside the VOBU, which is how GenerateNavPacks
    // recognises a still; it then writes the cell number as the VOB number.
    records[0].sequenceEndTime = UDVDMenu::kMenuPTS + frame;
    // The closing record gets no pack; its start time sets the end of the record before it.
    records[1].startSector = SInt32(sector);
    records[1].videoStartTime = UDVDMenu::kMenuPTS + vobuTicks;
    UNavPack::GenerateNavPacks(2, records, pal, MemNVDCallback, page.data(), cell, buttons);
    CBigFile out(vob, false);
    out.Open(fsRdWrPerm);
    try {
        out.Write(page.data(), long((sector - first) * 2048), Int64(first) * 2048);
    } catch (...) {
        out.Close();
        throw;
    }
    out.Close();
    // Moved on after the write has succeeded, so a throw leaves the caller's position at the start
    // of this cell.
    first = sector;
}

GWorldPtr UDVDStillCell::FramePicture(const TFSSpec& file, unsigned char pal) {
    GWorldPtr source = UGrafUtils::FileToGWorld(file, 0, nullptr);
    if (!source) return nullptr;
    const long height = pal ? 576 : 480;
    const Rect frame{0, 0, short(height), 720};
    const Rect place = UMediaConverter::GetCorrectedMediaRect(UGrafUtils::GetGWorldRect(source), 720, height);
    const Rect size{0, 0, short(place.bottom - place.top), short(place.right - place.left)};
    GWorldPtr scaled = UGrafUtils::CopyGWorld(source, nullptr, size, false);
    DisposeGWorld(source);
    GWorldPtr world = UGrafUtils::CreateGWorld(frame, 32);
    if (!scaled || !world) {
        if (scaled) DisposeGWorld(scaled);
        if (world) DisposeGWorld(world);
        return nullptr;
    }
    PixMapHandle from = GetGWorldPixMap(scaled), to = GetGWorldPixMap(world);
    const long fromRow = GetPixRowBytes(from), toRow = GetPixRowBytes(to);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(GetPixBaseAddr(from));
    unsigned char* out = reinterpret_cast<unsigned char*>(GetPixBaseAddr(to));
    const long top = std::max<long>(0, place.top), leftEdge = std::max<long>(0, place.left);
    const long rows = std::min<long>(size.bottom, height - top), columns = std::min<long>(size.right, 720 - leftEdge);
    // The two worlds may differ in row bytes, so rows are copied one by one, at 4 bytes a pixel; a
    // negative column count becomes an empty copy.
    for (long y = 0; y < rows; ++y)
        std::memcpy(out + (top + y) * toRow + leftEdge * 4, in + y * fromRow, size_t(std::max(0L, columns)) * 4);
    DisposeGWorld(scaled);
    return world;
}
