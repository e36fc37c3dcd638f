// The note that tells the user a pass phrase was refused: the reason (an item
// of the document messages) over the explanation common to both dialogs.
#pragma once

#include "carbon/windows/WindowRefs.h"

class PassphraseRefusal {
public:
    static constexpr short kMessages = 8101;
    static constexpr short kNotValidItem = 42;
    static constexpr short kExplanationItem = 43;
    static constexpr short kDifferItem = 53;

    // As a sheet of the dialog window when there is one, else as an alert;
    // returns once the user dismissed it.
    static void Show(short reasonItem, WindowRef dialogWindow);
};
