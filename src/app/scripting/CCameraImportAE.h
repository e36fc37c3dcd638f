// The scripting side of a camcorder import: the tape of the connected
// camcorder, whole or up to a limit, optionally rewound first, becomes a video
// asset of the video disc, chaptered at its scenes; the camera asset then
// leaves the list.
#pragma once

class CAppleEvent;

class CCameraImportAE {
public:
    static constexpr unsigned long kImportEvent = 'DVim';
    // Optional: rewind first (boolean), the most seconds to import (0: all).
    static constexpr unsigned long kRewindParam = 'Rwnd';
    static constexpr unsigned long kLimitParam = 'Limt';

    static void ImportTape(CAppleEvent* event);
};
