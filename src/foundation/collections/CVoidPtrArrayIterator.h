// An iterator over a pointer array: Next fills a pointer variable.
#pragma once

#include "src/foundation/collections/CArrayIterator.h"
#include "src/foundation/collections/CVoidPtrArray.h"

class CVoidPtrArrayIterator : public CArrayIterator {
public:
    CVoidPtrArrayIterator(CVoidPtrArray* array, long start) : CArrayIterator(array, start) {}
};
