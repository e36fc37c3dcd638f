// Whoever receives the bytes of a pass's final stream.
#pragma once

#include "base/MacTypes.h"

class CMediaConverterDataConsumer {
public:
    virtual ~CMediaConverterDataConsumer() = default;
    virtual void ConsumeData(const void* /*data*/, SInt32 /*length*/) {}
};
