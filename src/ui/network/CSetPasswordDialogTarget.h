// Whoever asked for a new service password hears it here, with the data it
// gave when it opened the dialog.
#pragma once

#include "src/foundation/text/TCFString.h"

class CSetPasswordDialogTarget {
public:
    virtual ~CSetPasswordDialogTarget() = default;
    virtual void PasswordChanged(const TCFString& password, void* data) = 0;
};
