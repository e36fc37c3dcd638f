// The application's Dock tile: a 128 x 128 picture that the program may draw
// into, and a menu of its own. Nothing shows it yet; the tile keeps its
// pixels and menu so that a presenter (or a test) can read them.
#pragma once

#include "carbon/menus/Menus.h"
#include "carbon/drawing/QuickDraw.h"

inline constexpr short kDockTileSize = 128;

// A port on the tile's pixels; drawing shows once the port is flushed.
CGrafPtr BeginQDContextForApplicationDockTile();
void EndQDContextForApplicationDockTile(CGrafPtr port);
// Shows what was drawn into a port (for the tile's port: the tile's new image).
OSStatus QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
// The tile shows the application's own image again.
OSStatus RestoreApplicationDockTileImage();
// The tile's menu (null removes it); the tile keeps its own reference.
OSStatus SetApplicationDockTileMenu(MenuRef menu);
MenuRef GetApplicationDockTileMenu();

// Read back: whether the tile shows the application's image (rather than a
// drawn one) and the port holding what the tile shows.
bool DockTileShowsApplicationImage();
CGrafPtr DockTilePort();
