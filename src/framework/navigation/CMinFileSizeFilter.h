// Lists only files whose data fork holds at least a minimum of bytes.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CMinFileSizeFilter : public CNavigationFilter {
public:
    explicit CMinFileSizeFilter(long minSize) : fMinSize(minSize) {}

    // The 64-bit length against the 32-bit minimum; a file whose length
    // cannot be read is refused.
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;

private:
    long fMinSize;
};
