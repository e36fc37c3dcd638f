// The picture side of DVD menus and the small multiplexer of the menu VOB:
// a page drawn from the theme's layers with the titles' pictures and texts,
// its highlight picture, button highlights scaled to the DVD frame, a
// picture encoded as one MPEG-2 intra frame, and the pack, video and
// subpicture sectors of one menu cell.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/dvd/HLInfo.h"
#include "src/video/menus/UVideoStills.h"

#include <cstdint>
#include <vector>

class CPSFile;

// One menu page. Nothing here is owned: the theme, its measurements, the
// layer names and the pictures belong to the caller.
struct DVDMenuPageSpec {
    struct Item {
        CGImageRef picture = nullptr; // none: the place shows no picture
        TCFString texts[3];
    };
    CPSFile* themeFile = nullptr;
    const UVideoStills::tVideoMenuMeasurements* measurements = nullptr;
    std::vector<const char*> layerNames; // composited in this order
    TCFString pageTitle;
    int itemCount = 0; // the places 1..itemCount hold a title
    Item pageItems[3];
    unsigned char isPAL = 0;
};

class UDVDMenu {
public:
    static constexpr unsigned long kSectorClockTicks = 43886;
    static constexpr unsigned long kMenuPTS = 21211;

    static void CreateHLInfo(HLInfo& info, int items, unsigned char hasNext, unsigned char hasPrevious,
                             unsigned char pal, const UVideoStills::tVideoMenuMeasurements& m);
    static void CreateDummyHLInfo(HLInfo& info, unsigned char next, unsigned char previous);
    static void ScaleRectToDVD(Rect& r, bool pal, const Rect& frame);

    // The page's layers with the items' pictures and texts and the title, at
    // the DVD frame's size (the caller disposes of it); 'nilP' when it
    // cannot be made.
    static GWorldPtr CreateMenuGWorld(const DVDMenuPageSpec& page);
    // The page's layers alone at the DVD frame's size, their transparency
    // kept: what the subpicture is made from.
    static GWorldPtr CreateMenuSubpictureGWorld(const DVDMenuPageSpec& page);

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
