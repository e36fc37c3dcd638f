/*
 * Rewrites the rectangle at the start of a dialog template in memory, so that the dialog later
 * built from it opens in place. PositionDialog loads a fresh copy, reads the big-endian rectangle,
 * has PlacedRect move it with its size unchanged, and writes it back.
 */
#include "src/foundation/messages/DialogPlacement.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/windows/Screens.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

namespace {

constexpr Size kTemplateRectSize = 8;

// Four 16-bit values in the order top, left, bottom, right; the cast to short brings back negative
// coordinates.
Rect ReadTemplateRect(const UInt8* data) {
    return Rect{short(ReadBE16(data)), short(ReadBE16(data + 2)), short(ReadBE16(data + 4)),
                short(ReadBE16(data + 6))};
}

void WriteTemplateRect(UInt8* data, const Rect& r) {
    WriteBE16(data, UInt16(r.top));
    WriteBE16(data + 2, UInt16(r.left));
    WriteBE16(data + 4, UInt16(r.bottom));
    WriteBE16(data + 6, UInt16(r.right));
}

// A third down the screen, centred, below the menu bar.
Rect PlacedRect(const Rect& r) {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    short height = short(r.bottom - r.top);
    short width = short(r.right - r.left);
    // On a 1024 by 768 screen a dialog 400 wide and 200 high gets top (768 - 200) / 3 = 189 and
    // left (1024 - 400) / 2 = 312. One 700 high would get 22, which a menu bar of 22 pixels raises
    // to 23.
    short top = short((screen.bounds.bottom - height) / 3);
    if (top < GetMBarHeight() + 1)
        top = short(GetMBarHeight() + 1);
    short left = short((screen.bounds.right - width) / 2);
    return Rect{top, left, short(top + height), short(left + width)};
}

} // namespace

void PositionDialog(ResType type, short id) {
    if (type == 'ALRT')
        return;
    // Released and loaded again: the copy changed here is the one the Dialog
    // Manager will find.
    ReleaseResource(FailNILRes(GetResourceCanFail(type, id)));
    Handle templ = FailNILRes(GetResource(type, id));
    // A template too short to hold a rectangle is left as it is, without an error.
    if (GetHandleSize(templ) < kTemplateRectSize)
        return;
    auto* data = reinterpret_cast<UInt8*>(*templ);
    WriteTemplateRect(data, PlacedRect(ReadTemplateRect(data)));
}
