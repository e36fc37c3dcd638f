// The log switch. Nothing is logged unless a sink is installed in cLog; code
// that would show a dialog asks IsLogging first and stays quiet while logging.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/ULogSink.h"

class ULog {
public:
    static ULogSink* cLog;

    static Boolean IsLogging();
    static void LogString(ConstStr255Param s, unsigned char flag);
    static void FlushLine();
    // A single space.
    static void LogBlank();
};
