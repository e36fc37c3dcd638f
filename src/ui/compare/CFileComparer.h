// Compares two single files, both forks always.
#pragma once

#include "src/ui/compare/CComparer.h"

class CFileComparer : public CComparer {
public:
    using CComparer::CComparer;

    // A pair whose forks cannot be compared at all throws -43.
    void GetJobDone() override;
};
