#include "src/foundation/graphics/DrawSICN.h"

#include "base/MacMemory.h"
#include "carbon/drawing/Icons.h"
#include "resources/Resources.h"

#include <cstring>

namespace {
constexpr long kIconBytes = 32;
}

void DrawSICN(short id, short index, Point where) {
    Handle list = GetResource('SICN', id);
    if (!list || index < 1 || GetHandleSize(list) < index * kIconBytes) return;
    // The icon is plotted from a handle of its own, since the platform draws a
    // list's first icon.
    Handle icon = NewHandle(kIconBytes);
    if (!icon) return;
    std::memcpy(*icon, *list + (index - 1) * kIconBytes, kIconBytes);
    Rect box{where.v, where.h, short(where.v + 16), short(where.h + 16)};
    PlotSICNHandle(&box, kAlignNone, kTransformNone, icon);
    DisposeHandle(icon);
}
