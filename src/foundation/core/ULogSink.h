// Where ULog writes: a log that takes length-prefixed strings and line ends.
#pragma once

#include "base/MacTypes.h"

class ULogSink {
public:
    virtual ~ULogSink() = default;
    virtual void LogString(ConstStr255Param s, unsigned char flag) = 0;
    virtual void FlushLine() = 0;
};
