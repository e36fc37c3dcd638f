// A dialog built from a 'DLOG' resource and the 'DITL' item list it names:
// bounds, window definition, close box, title, and a 'dlgx' of the same id
// that asks for the theme's background.
#pragma once

#include "src/framework/dialogs/CDialog.h"

class CDLOGDialog : public CDialog {
public:
    // The sheet window definition, which the sheet flag puts in place of the
    // resource's own.
    static constexpr short kSheetWindowDefinition = 1088;

    // While true, static-text items are built as controls.
    static bool sStaticTextAsControls;

    void IDLOGDialog(short id, CDesktop* desktop, CDirector* director, bool sheet);
    // Builds the window, hidden, with its items; a missing 'DLOG' raises the
    // Resource Manager's error.
    void IDLOGDialogX(short id, CDirector* director, bool sheet);
    // Applies 'dlgx' id when the Appearance Manager is there.
    void SetupDialogAppearance(short id);
};
