// Selects the whole of text in an edit view, so that what the user is told
// about next is plainly the field's whole text.
#pragma once

#include "src/hiview/views/CHIView.h"

void SelectAll(CHIView view, const TCFString& text);
