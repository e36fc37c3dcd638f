// A holder could not create its CoreFoundation object.
#pragma once

#include "src/foundation/core/cf_exception.h"

class cf_bad_create : public cf_exception {
public:
    const char* what() const noexcept override { return "CoreFoundation object not created"; }
};
