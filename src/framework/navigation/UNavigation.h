// The program's one front for the file dialogs. Each operation answers true
// when the user confirmed the dialog and false when the user cancelled;
// other failures are thrown. Main thread only.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/TFSSpec.h"

class UNavigation {
public:
    // The place and name to save; replacing (may be null) tells whether an
    // existing file is to be replaced.
    static bool AskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType, TFSSpec& out,
                            bool* replacing, long flags);
    // The same with one check box below the browser: checked gives its state
    // and receives the user's choice.
    static bool SingleCheckAskSaveFile(const TCFString& title, const TCFString& defaultName, OSType fileType,
                                       TFSSpec& out, const TCFString& checkBoxTitle, bool& checked, bool* replacing,
                                       long flags);
};
