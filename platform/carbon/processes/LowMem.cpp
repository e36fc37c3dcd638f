/*
 * Holds four independent settings as atomics with plain getters and setters. Relaxed order makes
 * each access whole but orders nothing between them, so a reader may see a new font family with
 * the old size.
 */
#include "carbon/processes/LowMem.h"

#include <atomic>

namespace {

std::atomic<short> sSysFontFam{0};
std::atomic<short> sSysFontSize{12};
std::atomic<Fixed> sLastSPExtra{-1};
// Bit 7 starts set, so highlighting is off until a caller clears it.
std::atomic<UInt8> sHiliteMode{0xFF};

} // namespace

short LMGetSysFontFam() { return sSysFontFam.load(std::memory_order_relaxed); }
void LMSetSysFontFam(short family) { sSysFontFam.store(family, std::memory_order_relaxed); }
short LMGetSysFontSize() { return sSysFontSize.load(std::memory_order_relaxed); }
void LMSetSysFontSize(short size) { sSysFontSize.store(size, std::memory_order_relaxed); }
Fixed LMGetLastSPExtra() { return sLastSPExtra.load(std::memory_order_relaxed); }
void LMSetLastSPExtra(Fixed extra) { sLastSPExtra.store(extra, std::memory_order_relaxed); }
UInt8 LMGetHiliteMode() { return sHiliteMode.load(std::memory_order_relaxed); }
void LMSetHiliteMode(UInt8 mode) { sHiliteMode.store(mode, std::memory_order_relaxed); }
