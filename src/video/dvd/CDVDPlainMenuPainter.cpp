/*
 * Draws menu pages as solid rectangles straight into the pixels of a 32-bit GWorld. DrawLayers
 * takes its geometry from GetLayout, so the boxes it draws match the button rectangles a caller
 * gets for the same format. Each recognised layer name picks a rectangle and a colour, and all
 * painting ends in Fill. Later layers overwrite earlier ones, so the background has to come first
 * in the list.
 */
#include "src/video/dvd/CDVDPlainMenuPainter.h"

#include "src/media/pictures/UGrafUtils.h"

#include <algorithm>

namespace {
// The top byte is alpha: at 0xFF, a drawn pixel becomes value 3 when CSubpicture reduces a 32-bit
// world to 2 bits.
constexpr UInt32 kBackground = 0xFF102040;
constexpr UInt32 kBox = 0xFFB0B0B0;
constexpr UInt32 kSelected = 0xFFFFFFFF;

Rect MakeRect(short top, short left, short bottom, short right) { return Rect{top, left, bottom, right}; }
} // namespace

DVDMenuLayout CDVDPlainMenuPainter::GetLayout(bool pal) {
    DVDMenuLayout l;
    const short h = pal ? 576 : 480;
    l.frameRect = MakeRect(0, 0, h, 720);
    const short top = short(h / 3), bottom = short(h / 3 + h / 4);
    // Boxes 180 wide at a pitch of 210 give columns 60-240, 270-450 and 480-660; their rows are
    // 160-280 at 480 lines and 192-336 at 576.
    for (short i = 0; i < 3; ++i) l.buttonRects[i] = MakeRect(top, short(60 + 210 * i), bottom, short(240 + 210 * i));
    l.previousButtonRect = MakeRect(short(h - 100), 60, short(h - 60), 140);
    l.nextButtonRect = MakeRect(short(h - 100), 580, short(h - 60), 660);
    return l;
}

void CDVDPlainMenuPainter::Fill(GWorldPtr world, const Rect& r, UInt32 argb) {
    PixMapHandle map = GetGWorldPixMap(world);
    Rect b;
    GetPixBounds(map, &b);
    const long rowBytes = GetPixRowBytes(map);
    unsigned char* base = reinterpret_cast<unsigned char*>(GetPixBaseAddr(map));
    const long left = std::max<long>(r.left, b.left), right = std::min<long>(r.right, b.right);
    // std::fill needs its start no later than its end, so an empty or clipped-away width stops
    // here; an empty height just skips the loop.
    if (right <= left) return;
    for (long y = std::max<long>(r.top, b.top); y < std::min<long>(r.bottom, b.bottom); ++y) {
        // Rows of a 32-bit world start on word boundaries.
        UInt32* row = reinterpret_cast<UInt32*>(base + (y - b.top) * rowBytes);
        std::fill(row + (left - b.left), row + (right - b.left), argb);
    }
}

void CDVDPlainMenuPainter::Frame(GWorldPtr world, const Rect& r, UInt32 argb, short w) {
    Fill(world, MakeRect(r.top, r.left, short(r.top + w), r.right), argb);
    Fill(world, MakeRect(short(r.bottom - w), r.left, r.bottom, r.right), argb);
    Fill(world, MakeRect(r.top, r.left, r.bottom, short(r.left + w)), argb);
    Fill(world, MakeRect(r.top, short(r.right - w), r.bottom, r.right), argb);
}

GWorldPtr CDVDPlainMenuPainter::DrawLayers(const DVDMenuPageSpec& page, const std::vector<std::string>& layers) {
    const DVDMenuLayout l = GetLayout(page.isPAL);
    GWorldPtr world = UGrafUtils::CreateGWorld(l.frameRect, 32);
    if (!world) return nullptr;
    for (const std::string& name : layers) {
        const bool selected = name.find(" selected") != std::string::npos;
        const UInt32 colour = selected ? kSelected : kBox;
        if (name == "background") {
            Fill(world, l.frameRect, kBackground);
        } else if (name.rfind("frame ", 0) == 0 && name.size() >= 7 && name[6] >= '1' && name[6] <= '3') {
            // "frame 2 selected" takes buttonRects[1] and a white border of 8 pixels instead of a
            // grey one of 4.
            const Rect r = l.buttonRects[name[6] - '1'];
            Frame(world, r, colour, selected ? 8 : 4);
        } else if (name.rfind("backward", 0) == 0) {
            Frame(world, l.previousButtonRect, colour, selected ? 8 : 4);
        } else if (name.rfind("forward", 0) == 0) {
            Frame(world, l.nextButtonRect, colour, selected ? 8 : 4);
        }
    }
    return world;
}
