// The picture side of DVD menus and the small multiplexer of the menu VOB:
// button highlights scaled to the DVD frame, a picture encoded as one MPEG-2
// intra frame, and the pack, video and subpicture sectors of one menu cell.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/video/dvd/HLInfo.h"

#include <cstdint>

// Where a menu page's buttons lie, in the pixels of the page picture.
struct DVDMenuLayout {
    Rect frameRect{};
    Rect buttonRects[3]{};
    Rect previousButtonRect{}, nextButtonRect{};
};

class UDVDMenu {
public:
    static constexpr unsigned long kSectorClockTicks = 43886;
    static constexpr unsigned long kMenuPTS = 21211;

    static void CreateHLInfo(HLInfo& info, int items, unsigned char hasNext, unsigned char hasPrevious,
                             unsigned char pal, const DVDMenuLayout& layout);
    static void CreateDummyHLInfo(HLInfo& info, unsigned char next, unsigned char previous);
    static void ScaleRectToDVD(Rect& r, bool pal, const Rect& frame);

    // Bytes of MPEG written (0 when the picture cannot be encoded or does
    // not fit).
    static unsigned long GWorldToMPEG(GWorldPtr world, unsigned char* out, unsigned long capacity, unsigned char pal,
                                      const Rect* area);

    static unsigned long MuxSystemSector(unsigned char* sector, unsigned long sectorNumber, SInt64& clock);
    static unsigned long MuxVideoFrame(unsigned char* out, unsigned long capacity, const unsigned char* mpeg,
                                       unsigned long length, unsigned long firstSector, SInt64& clock,
                                       unsigned long pts);
    static unsigned long MuxSPUFrame(unsigned char* out, unsigned long capacity, const unsigned char* spu,
                                     unsigned long length, unsigned long firstSector, SInt64& clock,
                                     unsigned long pts);
};
