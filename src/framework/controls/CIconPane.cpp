/*
 * Shows an icon and sends a click command when a press on it is also released over it. Both set-up
 * paths store the icon's id before IIconPaneX loads it, as a colour icon or as plain bits.
 * DrawIcon paints either kind, normal or hilited, and Track calls it as the mouse moves in and
 * out. The mask buffer is shared by the class and worked out afresh at each black-and-white draw.
 */
#include "src/framework/controls/CIconPane.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Icons.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

namespace {

constexpr short kIconRowBytes = 4;
constexpr size_t kIconIDOffset = 22, kColourOffset = 24, kClickCmdOffset = 26;

BitMap IconBitMap(const UInt8* bits) {
    return BitMap{reinterpret_cast<Ptr>(const_cast<UInt8*>(bits)), kIconRowBytes,
                  Rect{0, 0, CIconPane::kIconSize, CIconPane::kIconSize}};
}

} // namespace

UInt8 CIconPane::cIconMaskBits[kIconBytes] = {};
bool CIconPane::cHaveIconDispatch = false;

void CIconPane::IIconPane(CView* enclosure, CBureaucrat* supervisor, short h, short v, SizingOption hSizing,
                          SizingOption vSizing, short iconID, bool useColour) {
    IPane(enclosure, supervisor, kIconSize, kIconSize, h, v, hSizing, vSizing);
    // Its click command would never go otherwise; a template says for itself.
    SetWantsClicks(true);
    fIconID = iconID;
    IIconPaneX(useColour);
}

void CIconPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    const auto* bytes = reinterpret_cast<const UInt8*>(data);
    fIconID = SInt16(ReadBE16(bytes + kIconIDOffset));
    fClickCmd = SInt32(ReadBE32(bytes + kClickCmdOffset));
    IIconPaneX(bytes[kColourOffset] != 0);
}

CIconPane::~CIconPane() {
    DisposeCIcon(fColourIcon);
}

void CIconPane::IIconPaneX(bool useColour) {
    cHaveIconDispatch = true;
    if (useColour) {
        DisposeCIcon(fColourIcon);
        fColourIcon = GetCIcon(fIconID);
        // Without a colour icon of this id, the black-and-white one is used instead.
        if (fColourIcon) return;
    }
    Handle icon = FailNILRes(GetIcon(fIconID));
    // The copy below takes kIconBytes bytes, so a shorter resource fails before it is read.
    if (GetHandleSize(icon) < kIconBytes) {
        ReleaseResource(icon);
        Fail(resNotFound);
    }
    std::memcpy(fIconBits, *icon, kIconBytes);
    ReleaseResource(icon);
}

void CIconPane::Draw(Rect* /*area*/) { DrawIcon(false); }

// The shape is cleared (or filled when hilited), then the icon's bits are
// inverted over it: black on white, or white on black.
void CIconPane::DrawIcon(bool hilited) {
    // Both colours are saved and put back on each way out, since the copies need black on white.
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    Rect destination;
    FrameToQDR(&fFrame, &destination);
    destination.right = short(destination.left + kIconSize);
    destination.bottom = short(destination.top + kIconSize);
    if (fColourIcon) {
        const IconTransformType transform =
            hilited ? IconTransformType(kTransformSelected) : IconTransformType(kTransformNone);
        PlotCIconHandle(&destination, kAlignNone, transform, fColourIcon);
        RGBForeColor(&fore);
        RGBBackColor(&back);
        return;
    }
    // CalcMask counts its width in 16-bit words, so 4 bytes a row become 2.
    CalcMask(fIconBits, cIconMaskBits, kIconRowBytes, kIconRowBytes, kIconSize, kIconRowBytes / 2);
    GrafPtr port = nullptr;
    GetPort(&port);
    const BitMap* portBits = GetPortBitMapForCopyBits(port);
    BitMap mask = IconBitMap(cIconMaskBits), bits = IconBitMap(fIconBits);
    // An icon bit of 1 inside the shape gives 0 xor 1 = 1, black, normally and 1 xor 1 = 0, white,
    // when hilited. Outside the shape both maps are 0, so the port keeps its pixels.
    CopyBits(&mask, portBits, &mask.bounds, &destination, hilited ? srcOr : srcBic, nullptr);
    CopyBits(&bits, portBits, &bits.bounds, &destination, srcXor, nullptr);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

bool CIconPane::MouseInFrame(Point where) {
    Rect frame;
    FrameToQDR(&fFrame, &frame);
    // Right and bottom edges are outside: a frame from 10 to 42 takes 10 to 41.
    return where.h >= frame.left && where.h < frame.right && where.v >= frame.top && where.v < frame.bottom;
}

bool CIconPane::Track() {
    Prepare();
    DrawIcon(true);
    bool inside = true;
    Point where;
    while (GetCarbonMouse(&where) != kMouseTrackingMouseUp) {
        bool now = MouseInFrame(where);
        // Draws only when the mouse crosses the edge, not at each report.
        if (now != inside) DrawIcon(now);
        inside = now;
    }
    // The call that ended the loop also filled in where, so the release point decides.
    inside = MouseInFrame(where);
    DrawIcon(false);
    return inside;
}

void CIconPane::DoClick(Point /*hitPt*/, short /*modifiers*/, long /*when*/) {
    if (Track() && fSupervisor) fSupervisor->DoCommand(GetClickCmd());
}
