// A chooser of one file with a custom area.
#pragma once

#include "src/framework/navigation/LFileChooser.h"

class CNavEventHandler;

class CCustomNavFileChooser : public UNavServicesDialogs::LFileChooser {
public:
    // Whether the reply is valid.
    bool CustomAskChooseAnyFile(const LFileTypeList& types, CNavEventHandler& handler);
};
