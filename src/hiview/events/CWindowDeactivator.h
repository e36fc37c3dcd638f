// Keeps the drawers of a window from taking input while the window is
// inactive: each window has one, which disables the content of its open nib
// drawers when the window goes inactive and enables it again when the window
// comes back. The drawers it disabled are its dependents, so a drawer that
// goes away meanwhile leaves nothing behind; a drawer whose content its own
// code had disabled is never touched.
#pragma once

#include "src/foundation/collections/CCollaborator.h"

class CWindow;

class CWindowDeactivator : public CCollaborator {
public:
    // For every active nib drawer of the desktop whose parent is the window.
    void DeactivateAttachedDrawers(CWindow& window);
    void ReactivateAttachedDrawers();
};
