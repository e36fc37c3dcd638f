// One resource of an open resource file: its stored form and, while a caller
// holds it, the Memory Manager handle that carries its data.
#pragma once

#include "resources/ResourceForkModel.h"

struct ResourceEntry {
    ResourceItem item;
    Handle handle = nullptr;
    // False while the handle is an empty placeholder (read with SetResLoad off).
    bool loaded = false;
};
