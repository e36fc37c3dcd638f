/*
 * Finds images for icon names and draws them into the current port. Loaded files and bundle sets
 * stay in two maps guarded by one lock, which NamedImage and BundleImages take before they call
 * the unlocked helpers. PlotInPort renders a fresh picture for each call and leaves the cached
 * image unchanged.
 */
#include "carbon/icons/IconPictures.h"

#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/icons/IconServices.h"
#include "carbon/icons/IconTheme.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace carbon_internal::icons {

namespace {

std::mutex& CacheLock() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// Loaded once; the caches live as long as the program.
cairo_surface_t* ThemeFile(const std::string& path) {
    static auto* files = new std::map<std::string, cairo_surface_t*>;
    auto it = files->find(path);
    // A failed load is kept as null too, so a broken file is not read again. The caller must hold
    // CacheLock.
    if (it == files->end()) it = files->emplace(path, LoadPNGFile(path)).first;
    return it->second;
}

const IconImageSet& BundleSet(const std::string& name) {
    static auto* sets = new std::map<std::string, IconImageSet>;
    auto it = sets->find(name);
    if (it == sets->end()) {
        IconImageSet set;
        for (const std::string& path : FindBundleIcons(name)) set.Adopt(LoadPNGFile(path));
        it = sets->emplace(name, set).first;
    }
    return it->second;
}

} // namespace

int SquareSide(const Rect& r) { return std::max(0, std::min(r.right - r.left, r.bottom - r.top)); }

int SurfaceSide(const Rect& r) { return int(std::lround(SquareSide(r) * quickdraw::CurrentPort()->scale)); }

cairo_surface_t* NamedImage(const std::vector<std::string>& names, int side) {
    std::lock_guard<std::mutex> lock(CacheLock());
    // Themes are tried for all names before the bundle is tried for any, so a theme's image for
    // the second name wins over the bundle's image for the first.
    for (const std::string& name : names) {
        std::string path = FindThemeIcon(name, side);
        if (path.empty()) continue;
        if (cairo_surface_t* image = ThemeFile(path)) return image;
    }
    for (const std::string& name : names)
        if (cairo_surface_t* image = BundleSet(name).Best(side)) return image;
    return nullptr;
}

IconImageSet BundleImages(const std::string& name) {
    std::lock_guard<std::mutex> lock(CacheLock());
    return BundleSet(name);
}

OSErr PlotInPort(const Rect& r, cairo_surface_t* image, IconTransformType transform) {
    if (!image) return noSuchIconErr;
    const int side = SquareSide(r);
    if (side == 0) return noErr;
    CGrafPtr port = quickdraw::CurrentPort();
    // Drawn at the surface's resolution: a window on a larger text scale
    // shows the icon's larger image rather than its small one magnified.
    cairo_surface_t* picture = RenderIcon(image, SurfaceSide(r), transform);
    // Makes the picture cover side units again: with side 32 and scale 1.5 it has 48 pixels and is
    // drawn 32 wide.
    if (port->scale != 1) cairo_surface_set_device_scale(picture, port->scale, port->scale);
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_set_source_surface(cr, picture, r.left + (r.right - r.left - side) / 2,
                             r.top + (r.bottom - r.top - side) / 2);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(picture);
    quickdraw::PixelsChanged(port);
    return noErr;
}

} // namespace carbon_internal::icons
