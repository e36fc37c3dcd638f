/*
 * Models the screens as one main screen, whose size is packed into an atomic word, and a list of
 * added ones. Adding or removing screens, or really changing the main size, asks every window to
 * constrain itself, after the new layout is stored. Device walks start at the main screen and go
 * through the added ones in the order they were added.
 */
#include "carbon/windows/Screens.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/WindowOrder.h"

#include <atomic>
#include <deque>

namespace {

constexpr short kHeadlessWidth = 1280;
constexpr short kHeadlessHeight = 800;
constexpr short kMenuBarHeight = 22;
constexpr short kScreenDepth = 32;

// Width in the high half, height in the low half, so both change together.
std::atomic<UInt32> sScreenSize{(UInt32(kHeadlessWidth) << 16) | UInt32(kHeadlessHeight)};

struct AddedScreen {
    OpaqueGDevice device{kScreenDepth};
    Rect bounds;
};

// A deque, so that the devices handed out keep their addresses.
std::deque<AddedScreen>& AddedScreens() {
    static std::deque<AddedScreen> screens;
    return screens;
}

Rect MainScreenRect() {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    return screen.bounds;
}

} // namespace

BitMap* GetQDGlobalsScreenBits(BitMap* screenBits) {
    UInt32 size = sScreenSize.load(std::memory_order_relaxed);
    screenBits->baseAddr = nullptr;
    screenBits->rowBytes = 0;
    // Rect takes top, left, bottom, right, so the low half (height) comes before the high half
    // (width): 1280 by 800 gives 0, 0, 800, 1280.
    screenBits->bounds = Rect{0, 0, short(size & 0xFFFF), short(size >> 16)};
    return screenBits;
}

short GetMBarHeight() { return kMenuBarHeight; }

void SetMainScreenSize(short width, short height) {
    // Going through UInt16 keeps a negative height from sign-extending into the width's half.
    UInt32 size = (UInt32(UInt16(width)) << 16) | UInt16(height);
    // The exchange returns the previous size, so setting the same size again sends nothing.
    if (sScreenSize.exchange(size, std::memory_order_relaxed) != size) carbon_internal::SendConstrainToEveryWindow();
}

GDHandle AddScreen(const Rect& globalBounds) {
    AddedScreens().push_back(AddedScreen{OpaqueGDevice{kScreenDepth}, globalBounds});
    // The handle points into the deque's element and holds until RemoveAddedScreens clears it.
    GDHandle added = &AddedScreens().back().device;
    carbon_internal::SendConstrainToEveryWindow();
    return added;
}

void RemoveAddedScreens() {
    if (AddedScreens().empty()) return;
    AddedScreens().clear();
    carbon_internal::SendConstrainToEveryWindow();
}

GDHandle GetDeviceList() { return GetMainDevice(); }

GDHandle GetNextDevice(GDHandle device) {
    auto& screens = AddedScreens();
    if (device == GetMainDevice()) return screens.empty() ? nullptr : &screens.front().device;
    // Writing i + 1 < size avoids the unsigned wrap of size - 1 on an empty list. The last screen
    // and an unknown device both give null, which ends a walk.
    for (size_t i = 0; i + 1 < screens.size(); ++i)
        if (&screens[i].device == device) return &screens[i + 1].device;
    return nullptr;
}

OSStatus GetDeviceRect(GDHandle device, Rect* globalBounds) {
    if (!device || !globalBounds) return paramErr;
    if (device == GetMainDevice()) {
        *globalBounds = MainScreenRect();
        return noErr;
    }
    for (const AddedScreen& screen : AddedScreens())
        if (&screen.device == device) {
            *globalBounds = screen.bounds;
            return noErr;
        }
    return paramErr;
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect) {
    OSStatus err = GetDeviceRect(device, availableRect);
    // Only the main screen loses the menu bar's height: 1280 by 800 leaves top 22 and bottom 800.
    if (err == noErr && device == GetMainDevice()) availableRect->top = short(availableRect->top + kMenuBarHeight);
    return err;
}

void DeviceLoop(RgnHandle drawingRgn, DeviceLoopDrawingUPP drawingProc, long userData, DeviceLoopFlags flags) {
    if (!drawingProc) return;
    Rect area{0, 0, 0, 0};
    if (drawingRgn) GetRegionBounds(drawingRgn, &area);
    // The region is in the current port's coordinates, so its bounds' corners are made global
    // before being compared with the screens' bounds.
    Point topLeft{area.top, area.left}, bottomRight{area.bottom, area.right};
    LocalToGlobal(&topLeft);
    LocalToGlobal(&bottomRight);
    Rect global{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        Rect bounds, common;
        GetDeviceRect(device, &bounds);
        // With allDevices the procedure runs for each screen, otherwise only for those the
        // region's bounding box overlaps.
        if ((flags & allDevices) || SectRect(&global, &bounds, &common))
            drawingProc(GetDeviceDepth(device), 0, device, userData);
    }
}
