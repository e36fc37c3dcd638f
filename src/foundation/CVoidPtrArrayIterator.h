// An iterator over a pointer array: Next fills a pointer variable.
#pragma once

#include "src/foundation/CArrayIterator.h"
#include "src/foundation/CVoidPtrArray.h"

class CVoidPtrArrayIterator : public CArrayIterator {
public:
    CVoidPtrArrayIterator(CVoidPtrArray* array, long start) : CArrayIterator(array, start) {}
};
