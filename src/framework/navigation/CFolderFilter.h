// Lists folders only; invisible ones when asked to.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CFolderFilter : public CNavigationFilter {
public:
    explicit CFolderFilter(bool acceptInvisibles = false) : fAcceptInvisibles(acceptInvisibles) {}

    // ObjectFilter answers for items reported as folders through AcceptDirectories, which stays
    // true here; this refuses the files that get past it.
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
    bool AcceptInvisibles() override { return fAcceptInvisibles; }

private:
    bool fAcceptInvisibles;
};
