// Lists files only (folders still open to be looked into); invisible ones
// when asked to.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CFileFilter : public CNavigationFilter {
public:
    explicit CFileFilter(bool acceptInvisibles = false) : fAcceptInvisibles(acceptInvisibles) {}

    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
    bool AcceptInvisibles() override { return fAcceptInvisibles; }

private:
    bool fAcceptInvisibles;
};
