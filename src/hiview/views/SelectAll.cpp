/*
 * Selects from 0 to the length of the text passed in; a null view is ignored.
 */
#include "src/hiview/views/SelectAll.h"

#include "carbon/views/ControlDefinitions.h"

void SelectAll(CHIView view, const TCFString& text) {
    if (view.IsNull()) return;
    ControlEditTextSelectionRec all{0, SInt16(text.Length())};
    view.SetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof all, &all);
}
