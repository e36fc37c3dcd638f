// An offscreen copy of part of the screen, as deep as the screens under it.
#pragma once

#include "src/foundation/graphics/CGraphicsWorld.h"

class CScreenBuffer : public CGraphicsWorld {
public:
    // globalRect: the part of the screen, in global coordinates; the world's
    // own coordinates start at the origin. A failure raises.
    void IScreenBuffer(const Rect* globalRect, bool purgeable);
};
