/*
 * Turns a menu page into the pieces of a DVD menu cell. Pages are drawn and scaled to the DVD
 * frame, a picture is encoded as an MPEG still, and encoded streams are cut into 2048-byte
 * sectors; button rectangles are scaled to the same frame for the highlight. The multiplexing
 * methods store no state: the caller passes one clock by reference through successive calls, and
 * each call advances it by kSectorClockTicks per sector and returns the next sector number.
 */
#include "src/video/dvd/UDVDMenu.h"

#include "src/foundation/core/LException.h"
#include "src/media/pictures/UGrafUtils.h"
#include "src/media/streams/BitIO.h"
#include "src/video/dvd/CMPEGStillEncoder.h"
#include "src/video/dvd/UNavPack.h"
#include "src/video/menus/CPSFile.h"
#include "src/video/menus/CVideoMenuPicture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned long kSector = 2048;

// Splits the 27 MHz clock into a 90 kHz base and a remainder of 0 to 299. After one sector, 43886
// ticks give base 146 and remainder 86.
void PutPackHeader(BitIO& io, SInt64 clock) {
    UNavPack::PutPackHeader(io, UInt64(clock / 300), unsigned(clock % 300));
}

// Spreads a 33-bit stamp over five bytes as 3, 15 and 15 bits, each group closed by a marker bit.
// Prefix 3 with stamp 21211 gives the hex bytes 31 00 01 A5 B7.
void PutTimeStamp(BitIO& io, unsigned prefix, UInt64 stamp) {
    io.PutBits(4, prefix);
    io.PutBits(3, static_cast<unsigned long>(stamp >> 30 & 7));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(stamp >> 15 & 0x7FFF));
    io.PutBits(1, 1);
    io.PutBits(15, static_cast<unsigned long>(stamp & 0x7FFF));
    io.PutBits(1, 1);
}

// One elementary stream cut into packets of one pack each.
unsigned long MuxFrame(unsigned char* out, unsigned long capacity, const unsigned char* data, unsigned long length,
                       unsigned long firstSector, SInt64& clock, unsigned long pts, bool video) {
    // The picture height from an MPEG sequence header selects the frame duration in 90 kHz ticks:
    // 3600 for the 25 Hz heights, 3003 otherwise. Data that is too short or starts differently
    // counts as height 0 and gets 3003.
    const unsigned vertical = length >= 12 && data[3] == 0xB3 ? unsigned((data[5] & 0x0F) << 8 | data[6]) : 0;
    const unsigned long frame = vertical == 288 || vertical == 576 ? 3600 : 3003;
    const unsigned long subHeader = video ? 0 : 1;
    // A sector less 14 bytes of pack header and 9 of packet header leaves 2025; a subpicture also
    // spends one byte on its sub-stream number.
    const unsigned long room = 2025 - subHeader;
    // Video carries two five-byte time stamps and a subpicture one, each followed by three bytes
    // of buffer size extension.
    const unsigned long firstHeader = video ? 13 : 8;
    unsigned long sector = firstSector, done = 0;
    bool first = true;
    // The first pass runs even for empty data, so a frame takes at least one sector. A video frame
    // of 5000 bytes takes three, carrying 2012, 2025 and 963 bytes.
    while (done < length || first) {
        // Throws before touching the sector that does not fit, but sectors already written and the
        // clock's advance remain.
        if ((sector - firstSector + 1) * kSector > capacity) LException::Throw('nilP');
        unsigned char* s = out + (sector - firstSector) * kSector;
        std::memset(s, 0, kSector);
        BitIO io(s, kSector);
        PutPackHeader(io, clock);
        const unsigned long headerData = first ? firstHeader : 0;
        const unsigned long payloadRoom = room - headerData;
        const unsigned long payload = std::min(payloadRoom, length - done);
        const unsigned long shortfall = payloadRoom - payload;
        // A padding packet needs six bytes for its own header, so a gap of up to 7 bytes is closed
        // inside the packet header instead. In a first video pack, 2010 bytes of data leave 2
        // stuffing bytes, while 2000 leave 12, which become a padding packet of length 6.
        const unsigned long stuffing = shortfall <= 7 ? shortfall : 0;
        io.PutUInt32(video ? 0x1E0 : 0x1BD);
        io.PutUInt16(static_cast<unsigned short>(3 + headerData + stuffing + subHeader + payload));
        io.PutByte(0x81);
        io.PutByte(first ? (video ? 0xC1 : 0x81) : 0x00);
        io.PutByte(static_cast<unsigned char>(headerData + stuffing));
        if (first) {
            if (video) {
                PutTimeStamp(io, 3, pts);
                // Decoding comes one frame before presentation, so pts must not be smaller than
                // frame. With kMenuPTS and 3003 this is 18208.
                PutTimeStamp(io, 1, pts - frame);
            } else {
                PutTimeStamp(io, 2, pts);
            }
            io.PutByte(0x1E);
            io.PutBits(2, 1);
            // The scale bit makes the size that follows count in units of 1024 bytes.
            io.PutBits(1, 1);
            io.PutBits(13, video ? 232 : 58);
        }
        for (unsigned long i = 0; i < stuffing; ++i) io.PutByte(0xFF);
        if (!video) io.PutByte(0x20);
        io.PutBytes(data + done, payload);
        if (shortfall > 7) {
            io.PutUInt32(0x1BE);
            io.PutUInt16(static_cast<unsigned short>(shortfall - 6));
            for (unsigned long i = 0; i < shortfall - 6; ++i) io.PutByte(0xFF);
        }
        done += payload;
        first = false;
        clock += UDVDMenu::kSectorClockTicks;
        ++sector;
    }
    return sector;
}

} // namespace

// Start edges are truncated and end edges rounded to the nearest pixel. For a frame 640 wide, left
// 100 becomes 112 and right 200 becomes 225. The frame must have a nonzero width and height.
void UDVDMenu::ScaleRectToDVD(Rect& r, bool pal, const Rect& frame) {
    const float sx = float(frame.right - frame.left) / 720.0f;
    const float sy = float(frame.bottom - frame.top) / (pal ? 576.0f : 480.0f);
    r.top = short(float(r.top) / sy);
    r.left = short(float(r.left) / sx);
    r.bottom = short(0.5f + float(r.bottom) / sy);
    r.right = short(0.5f + float(r.right) / sx);
}

void UDVDMenu::CreateHLInfo(HLInfo& info, int items, unsigned char hasNext, unsigned char hasPrevious,
                            unsigned char pal, const UVideoStills::tVideoMenuMeasurements& m) {
    info = HLInfo{};
    info.numericButtonCount = static_cast<unsigned char>(items);
    // The flags are added as numbers, so they must be 0 or 1, and items must not exceed the three
    // rectangles placed below.
    info.buttonCount = static_cast<unsigned char>(items + hasNext + hasPrevious);
    info.hasNext = hasNext;
    info.hasPrevious = hasPrevious;
    int k = 0;
    auto place = [&](Rect r) {
        ScaleRectToDVD(r, pal != 0, m.frameRect);
        HLButton& b = info.buttons[k++];
        b.xStart = r.left;
        // A Rect's right and bottom lie just outside it, while a button stores its last column and
        // row.
        b.xEnd = short(r.right - 1);
        b.yStart = r.top;
        b.yEnd = short(r.bottom - 1);
    };
    for (int i = 0; i < items && i < 3; ++i) place(m.buttonRects[i]);
    // Previous precedes next, the order CreateDummyHLInfo also uses. All the commands are left as
    // zero bytes.
    if (hasPrevious) place(m.previousButtonRect);
    if (hasNext) place(m.nextButtonRect);
}

GWorldPtr UDVDMenu::CreateMenuGWorld(const DVDMenuPageSpec& page) {
    if (!page.themeFile || !page.measurements) LException::Throw('nilP');
    // The Video CD menus' picture draws the same pieces; its still setting
    // gives the DVD frame the page is scaled to.
    CVideoMenuPicture picture(page.isPAL ? UVideoStills::kDVDStillPAL : UVideoStills::kDVDStillNTSC, 3);
    picture.StartPicture(page.measurements, page.themeFile);
    for (const char* name : page.layerNames) picture.DrawLayer(name);
    // Places count from 0 here, while text lines count from 1. An itemCount above 3 is cut to the
    // three places that exist.
    for (int k = 0; k < std::min(page.itemCount, 3); ++k) {
        picture.DrawPicture(page.pageItems[k].picture, k, false);
        for (long line = 1; line <= 3; ++line) picture.DrawItemText(page.pageItems[k].texts[line - 1], k, line);
    }
    picture.DrawPictureTitle(page.pageTitle);
    picture.StopPicture();
    return picture.MakeStillWorld();
}

GWorldPtr UDVDMenu::CreateMenuSubpictureGWorld(const DVDMenuPageSpec& page) {
    if (!page.themeFile) LException::Throw('nilP');
    // The page is const; a local copy gives the call a modifiable array of names.
    std::vector<const char*> names = page.layerNames;
    GWorldPtr layers = page.themeFile->GetLayerListAsGWorld(short(names.size()), names.data());
    if (!layers) LException::Throw('nilP');
    const Rect frame{0, 0, short(page.isPAL ? 576 : 480), 720};
    GWorldPtr scaled = nullptr;
    // The unscaled layers belong to this method and have to be disposed of whether the copy
    // succeeds or throws.
    try {
        scaled = UGrafUtils::CopyGWorld(layers, nullptr, frame, true);
    } catch (...) {
        DisposeGWorld(layers);
        throw;
    }
    DisposeGWorld(layers);
    return scaled;
}

void UDVDMenu::CreateDummyHLInfo(HLInfo& info, unsigned char next, unsigned char previous) {
    info = HLInfo{};
    info.isDummy = 1;
    // Button 1 is the neutral one, with no command, and is selected on entry. The optional link
    // buttons follow it in the array but lie above it on screen, at rows 2 to 3 and 4 to 5.
    info.forcedSelectButton = 1;
    info.hasNext = next;
    info.hasPrevious = previous;
    info.buttonCount = static_cast<unsigned char>(1 + previous + next);
    HLButton* b = info.buttons;
    *b++ = HLButton{_NV_CMD{}, 0, 2, 3, 6, 7};
    if (previous) {
        HLButton button{_NV_CMD{}, 1, 2, 3, 2, 3};
        // Both link buttons use operation 1 and name button 1; only the argument differs, 7 here
        // and 6 for next.
        UDVDCmd::Link(button.command, 1, 7, 1);
        *b++ = button;
    }
    if (next) {
        HLButton button{_NV_CMD{}, 1, 2, 3, 4, 5};
        UDVDCmd::Link(button.command, 1, 6, 1);
        *b++ = button;
    }
}

unsigned long UDVDMenu::GWorldToMPEG(GWorldPtr world, unsigned char* out, unsigned long capacity, unsigned char pal,
                                     const Rect* area) {
    if (!world || !out) return 0;
    const Rect bounds = area ? *area : UGrafUtils::GetGWorldRect(world);
    // MPEG codes whole 16-pixel macroblocks, so both sides round up: 470 becomes 480, while 720
    // stays. An empty area yields 0 and is refused below.
    const long width = (bounds.right - bounds.left + 15) / 16 * 16;
    const long height = (bounds.bottom - bounds.top + 15) / 16 * 16;
    if (width <= 0 || height <= 0) return 0;
    // In 4:2:0 each chroma plane has half the width and half the height, hence a quarter of the
    // samples.
    std::vector<UInt16> y16(size_t(width * height)), cb16(size_t(width * height / 4)), cr16(size_t(width * height / 4));
    UGrafUtils::ConvertRGBTo420W(world, y16.data(), cb16.data(), cr16.data(), width, height);
    auto narrow = [](const std::vector<UInt16>& in, uint8_t fill) {
        std::vector<uint8_t> bytes(in.size(), fill);
        // Samples above 255 are clamped, since a plain cast would wrap them to dark values.
        for (size_t i = 0; i < in.size(); ++i) bytes[i] = static_cast<uint8_t>(std::min<UInt16>(in[i], 255));
        return bytes;
    };
    const std::vector<unsigned char> mpeg =
        CMPEGStillEncoder::Encode(narrow(y16, 16), narrow(cb16, 128), narrow(cr16, 128), width, height, pal != 0);
    // Checked before copying, so out stays untouched when the picture does not fit.
    if (mpeg.empty() || mpeg.size() > capacity) return 0;
    std::memcpy(out, mpeg.data(), mpeg.size());
    return static_cast<unsigned long>(mpeg.size());
}

unsigned long UDVDMenu::MuxSystemSector(unsigned char* sector, unsigned long sectorNumber, SInt64& clock) {
    std::memset(sector, 0, kSector);
    BitIO io(sector, kSector);
    PutPackHeader(io, clock);
    UNavPack::PutSystemHeader(io, false, true);
    const unsigned long at = io.GetBytePosition();
    io.PutUInt32(0x1BE);
    // The length leaves out the packet's own six bytes of start code and length field, so the
    // padding ends exactly at the sector's end.
    io.PutUInt16(static_cast<unsigned short>(kSector - at - 6));
    std::memset(sector + at + 6, 0xFF, kSector - at - 6);
    clock += kSectorClockTicks;
    // The number is not written into the sector; it is only counted on for the next call.
    return sectorNumber + 1;
}

unsigned long UDVDMenu::MuxVideoFrame(unsigned char* out, unsigned long capacity, const unsigned char* mpeg,
                                      unsigned long length, unsigned long firstSector, SInt64& clock,
                                      unsigned long pts) {
    return MuxFrame(out, capacity, mpeg, length, firstSector, clock, pts, true);
}

unsigned long UDVDMenu::MuxSPUFrame(unsigned char* out, unsigned long capacity, const unsigned char* spu,
                                    unsigned long length, unsigned long firstSector, SInt64& clock,
                                    unsigned long pts) {
    return MuxFrame(out, capacity, spu, length, firstSector, clock, pts, false);
}
