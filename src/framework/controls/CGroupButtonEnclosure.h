// The mix-in of a view that keeps the group buttons inside it (every window
// is one) and tells all of them when one turns on, so that the others of its
// group can turn off.
#pragma once

#include "src/foundation/collections/TPtrArray.h"

class CGroupButton;
using CPtrArray_CGroupButton = TPtrArray<CGroupButton>;

class CGroupButtonEnclosure {
public:
    CGroupButtonEnclosure() = default;
    CGroupButtonEnclosure(const CGroupButtonEnclosure&) = delete;
    CGroupButtonEnclosure& operator=(const CGroupButtonEnclosure&) = delete;
    // Buttons still listed forget the enclosure, so that none of them
    // reaches it after it has gone.
    virtual ~CGroupButtonEnclosure();

    virtual void AddGroupButton(CGroupButton* button);
    virtual void RemoveGroupButton(CGroupButton* button);
    // Every listed button, in the order they came, hears that button turns on.
    virtual void TurningOn(CGroupButton* button);

    CPtrArray_CGroupButton* GetGroupButtons() const { return fGroupButtons; }

private:
    static constexpr short kBlockSize = 3;

    CPtrArray_CGroupButton* fGroupButtons = nullptr;
};
