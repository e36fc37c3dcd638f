// The pictures behind icon references and icon suites: the images of one
// icon at the sizes it has, decoded from PNG files, from an 'icns' family and
// from the classic members of a suite, and drawn at one size.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/Icons.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace carbon_internal::icons {

// Images of one icon, square ARGB surfaces, each held by one reference.
class IconImageSet {
public:
    IconImageSet() = default;
    IconImageSet(const IconImageSet& other);
    IconImageSet& operator=(IconImageSet other) noexcept;
    ~IconImageSet();

    // Takes over the caller's reference; a null or failed surface is dropped.
    void Adopt(cairo_surface_t* image);
    bool Empty() const { return fImages.empty(); }
    // The smallest image at least side wide, else the largest; null when empty.
    cairo_surface_t* Best(int side) const;

private:
    std::vector<cairo_surface_t*> fImages;
};

struct Member {
    OSType type;
    std::vector<UInt8> data;
};

// A PNG image in memory, null when it is not one.
cairo_surface_t* DecodePNG(const UInt8* data, size_t size);
// A PNG file, null when missing or broken.
cairo_surface_t* LoadPNGFile(const std::string& path);
// The classic members of a suite ('ICN#', 'icl8', 'icl4', 'ics#', 'ics8',
// 'ics4'): the deepest image of each size, shaped by that size's mask.
IconImageSet DecodeClassicMembers(const std::vector<Member>& members);
// An 'icns' family: PNG elements, run-length RGB with their 8-bit masks, and
// the classic members it carries.
IconImageSet DecodeIconFamily(const UInt8* data, size_t size);
// The icon drawn into a new side × side surface: selected darkens it,
// disabled halves its strength. The caller destroys the surface.
cairo_surface_t* RenderIcon(cairo_surface_t* image, int side, IconTransformType transform);

} // namespace carbon_internal::icons
