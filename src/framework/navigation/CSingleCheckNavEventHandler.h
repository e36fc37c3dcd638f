// A custom area of one check box (item 1 of 'DITL' 3010, the area as large
// as 'DLOG' 3010): it shows the caller's title and boolean, and gives the
// box's final state back to the boolean when the dialog ends.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/navigation/CNavEventHandler.h"

class CSingleCheckNavEventHandler : public CNavEventHandler {
public:
    static constexpr short kCheckBoxAreaID = 3010;

    // checked must outlive the dialog.
    CSingleCheckNavEventHandler(const TCFString& title, bool* checked);

    void StartSelf(NavCBRec* cb) override;
    void TerminateSelf(NavCBRec* cb) override;

private:
    TCFString fTitle;
    bool* fChecked;
};
