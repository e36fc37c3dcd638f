// A drawing environment that starts from the normal pen.
#pragma once

#include "src/framework/views/CEnvirons.h"

class CEnvironment : public CEnvirons {
public:
    void Restore() override;
};
