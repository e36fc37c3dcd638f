// The document's to-do list of media assets (camcorders and the like) that
// came or went while it could not take them in: while a write ran or while
// documents were being opened. Entries are worked off in order later.
#pragma once

#include "base/MacTypes.h"

class CArray;
class KavorMediaAsset;

struct MediaAssetTodoEntry {
    enum Kind : SInt32 {
        kAppeared = 0,
        kDisappeared = 1,
    };
    KavorMediaAsset* asset;
    SInt32 kind;
};

// The list's search comparator: 0 when both the asset and the kind are the
// same, else 1.
int CompareMediaAssetTodoEntries(void* item, void* element);

// An empty list of MediaAssetTodoEntry, growing by 3.
CArray* NewMediaAssetTodoList();
