// Which items of the disk the data disc's Add dialog offers: everything but
// the items a data disc leaves out by themselves (the desktop database, the
// trash, the system's hidden folders).
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CISOBuilderPaneFilter : public CNavigationFilter {
public:
    // Whether the builder would leave the item out.
    static bool Filter(const TFSSpec& spec);

    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
};
