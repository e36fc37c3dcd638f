// What every callback of an in-place edit is told: the client running it and
// two words with which the owner names the item being renamed.
#pragma once

#include "base/MacTypes.h"

class CInlineEditClient;

struct SInlineRefCon {
    CInlineEditClient* client = nullptr;
    SInt32 refCon1 = 0;
    SInt32 refCon2 = 0;
};
