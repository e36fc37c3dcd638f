// Which files the data disc's Add dialog offers: every one but those a data
// disc leaves out by itself (the desktop database files and their like).
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CISOBuilderPaneFilter : public CNavigationFilter {
public:
    // Whether the builder would leave the item out.
    static bool Filter(const TFSSpec& spec);

    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
};
