#include "carbon/windows/Screens.h"

#include <atomic>

namespace {

constexpr short kHeadlessWidth = 1280;
constexpr short kHeadlessHeight = 800;
constexpr short kMenuBarHeight = 22;

// Width in the high half, height in the low half, so both change together.
std::atomic<UInt32> sScreenSize{(UInt32(kHeadlessWidth) << 16) | UInt32(kHeadlessHeight)};

} // namespace

BitMap* GetQDGlobalsScreenBits(BitMap* screenBits) {
    UInt32 size = sScreenSize.load(std::memory_order_relaxed);
    screenBits->baseAddr = nullptr;
    screenBits->rowBytes = 0;
    screenBits->bounds = Rect{0, 0, short(size & 0xFFFF), short(size >> 16)};
    return screenBits;
}

short GetMBarHeight() { return kMenuBarHeight; }

void SetMainScreenSize(short width, short height) {
    sScreenSize.store((UInt32(UInt16(width)) << 16) | UInt16(height), std::memory_order_relaxed);
}
