// The dialog that asks for a new pass phrase, typed twice: OK closes it only
// when both entries are the same, letter case and all.
#pragma once

#include "src/hiview/nib/CNibDialogDirector.h"

class CNewPassphraseDialog : public CNibDialogDirector {
public:
    bool Validate() override;
};
