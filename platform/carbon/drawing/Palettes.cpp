/*
 * Reads colour lists from resources and keeps a single default palette, which the Pm calls look up
 * to set the current port's colours. The default is a borrowed pointer: replacing it frees
 * nothing, and its maker still has to dispose of it.
 */
#include "carbon/drawing/Palettes.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <vector>

struct OpaquePalette {
    std::vector<RGBColor> colors;
};

namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 16;
PaletteHandle gDefault = nullptr;

const WindowRef kDefaultWindow = reinterpret_cast<WindowRef>(-1);

// Guards the lookups, so a null palette, a negative entry or one past the end has no effect.
bool Has(PaletteHandle palette, short entry) {
    return palette && entry >= 0 && size_t(entry) < palette->colors.size();
}

} // namespace

PaletteHandle GetNewPalette(short paletteID) {
    Handle h = GetResource('pltt', paletteID);
    if (!h) return nullptr;
    size_t size = size_t(GetHandleSize(h));
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    if (size < kHeaderSize) return nullptr;
    size_t count = ReadBE16(bytes);
    // Dividing avoids any overflow. A count of 2 needs 16 + 32 = 48 bytes; with 47, (47 - 16) / 16
    // is 1 and the palette is refused.
    if ((size - kHeaderSize) / kEntrySize < count) return nullptr;
    auto* palette = new OpaquePalette;
    for (size_t i = 0; i < count; ++i) {
        const UInt8* entry = bytes + kHeaderSize + i * kEntrySize;
        palette->colors.push_back(RGBColor{ReadBE16(entry), ReadBE16(entry + 2), ReadBE16(entry + 4)});
    }
    return palette;
}

void DisposePalette(PaletteHandle palette) {
    // Otherwise PmForeColor and PmBackColor would read freed memory.
    if (palette == gDefault) gDefault = nullptr;
    delete palette;
}

void SetPalette(WindowRef dstWindow, PaletteHandle srcPalette, Boolean) {
    if (dstWindow == kDefaultWindow) gDefault = srcPalette;
}

PaletteHandle GetPalette(WindowRef) {
    return gDefault;
}

short GetPaletteSize(PaletteHandle palette) {
    return palette ? short(palette->colors.size()) : 0;
}

void GetEntryColor(PaletteHandle palette, short entry, RGBColor* color) {
    if (Has(palette, entry)) *color = palette->colors[size_t(entry)];
}

void PmForeColor(short entry) {
    if (Has(gDefault, entry)) RGBForeColor(&gDefault->colors[size_t(entry)]);
}

void PmBackColor(short entry) {
    if (Has(gDefault, entry)) RGBBackColor(&gDefault->colors[size_t(entry)]);
}
