/*
 * Keeps two offscreen pictures, the tile and the application's image, with a flag telling which
 * one the tile shows and the tile's menu. TilePort makes both pictures on first use, so whoever
 * needs either calls it first. Drawing changes the flag only when the tile's port is flushed, and
 * restoring copies the application's image back.
 */
#include "carbon/windows/DockTile.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDrawPorts.h"

#include <initializer_list>

namespace {

constexpr Rect kTileBounds = {0, 0, kDockTileSize, kDockTileSize};

CGrafPtr gTilePort = nullptr;
// The application's own image: an empty (white) tile until the program has
// an icon of its own to show.
CGrafPtr gApplicationImage = nullptr;
bool gShowsApplicationImage = true;
MenuRef gTileMenu = nullptr;

CGrafPtr TilePort() {
    if (!gTilePort) {
        gTilePort = quickdraw::NewPort(kTileBounds);
        gApplicationImage = quickdraw::NewPort(kTileBounds);
        for (CGrafPtr port : {gTilePort, gApplicationImage}) {
            cairo_t* cr = cairo_create(port->surface);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
    }
    return gTilePort;
}

} // namespace

CGrafPtr BeginQDContextForApplicationDockTile() {
    return TilePort();
}

void EndQDContextForApplicationDockTile(CGrafPtr) {}

OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle) {
    if (!port) return paramErr;
    cairo_surface_flush(port->surface);
    if (port == gTilePort) gShowsApplicationImage = false;
    return noErr;
}

OSStatus RestoreApplicationDockTileImage() {
    CGrafPtr tile = TilePort();
    cairo_t* cr = cairo_create(tile->surface);
    // The source operator replaces the tile's pixels outright instead of blending over what was
    // drawn.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, gApplicationImage->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(tile->surface);
    gShowsApplicationImage = true;
    return noErr;
}

OSStatus SetApplicationDockTileMenu(MenuRef menu) {
    // Retained before the old one is released, so that setting the same menu again cannot drop its
    // last reference in between.
    RetainMenu(menu);
    ReleaseMenu(gTileMenu);
    gTileMenu = menu;
    return noErr;
}

MenuRef GetApplicationDockTileMenu() {
    return gTileMenu;
}

bool DockTileShowsApplicationImage() {
    return gShowsApplicationImage;
}

CGrafPtr DockTilePort() {
    return TilePort();
}
