// The fields of a 'DLOG' resource that the dialogs read, taken out of its
// big-endian bytes with every offset checked against the resource's size.
#pragma once

#include "base/MacTypes.h"

#include <string>

struct DLOGResource {
    Rect bounds{};
    short windowDefinition = 0;
    bool closeBox = false;
    short itemListID = 0;
    // The title's bytes as stored (Mac Roman), without its length byte.
    std::string title;
    // 0 when the resource ends before the word.
    UInt16 positioning = 0;

    // Raises the Resource Manager's error (-192 when it has none) for a
    // missing resource, and -50 for one too short for its fixed fields or
    // its title.
    static DLOGResource Read(short id);
};
