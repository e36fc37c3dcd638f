// A file dialog filter that asks a CStandardFileFilter which items to hide.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CStandardFileFilter;

class CNavFileFilterForStandard : public CNavigationFilter {
public:
    // The standard filter is not owned and must outlive this one.
    explicit CNavFileFilterForStandard(CStandardFileFilter& standard) : fStandard(standard) {}

    // No item is refused; an item of another kind passes; one that is not on
    // disk is refused; any other is listed unless the standard filter hides it.
    bool ObjectFilter(AEDesc* item, void* info, void* callBackData, short filterMode) override;

private:
    CStandardFileFilter& fStandard;
};
