/*
 * Passes log calls on to the sink in cLog and drops them when it is null.
 */
#include "src/foundation/core/ULog.h"

ULogSink* ULog::cLog = nullptr;

Boolean ULog::IsLogging() { return cLog != nullptr; }

void ULog::LogString(ConstStr255Param s, unsigned char flag) {
    if (cLog)
        cLog->LogString(s, flag);
}

void ULog::FlushLine() {
    if (cLog)
        cLog->FlushLine();
}

// The leading byte is the string's length, 1.
void ULog::LogBlank() { LogString(reinterpret_cast<ConstStr255Param>("\x01 "), 0); }
