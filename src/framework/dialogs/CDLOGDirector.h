// The director of a dialog built from a 'DLOG' resource. The dialog is
// placed as the resource's positioning word asks, relative to the front
// window, and centred when the word asks for nothing known.
#pragma once

#include "carbon/windows/MacWindows.h"
#include "src/framework/dialogs/CDialogDirector.h"

class CDLOGDirector : public CDialogDirector {
public:
    // Builds the dialog, hidden, from 'DLOG' id; a sheet is left for the
    // system to place on its parent.
    void IDLOGDirector(short id, CDirectorOwner* owner, bool sheet);

    // The window position method of a positioning word; 0 for none.
    static WindowPositionMethod PositionMethod(UInt16 positioning);
};
