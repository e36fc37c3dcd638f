// The code of the failure an action raises; 0 when it raises none.
#pragma once

#include "src/foundation/core/LException.h"

#include <functional>

inline SInt32 CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return 0;
}
