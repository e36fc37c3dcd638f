// A chooser of files or folders, with or without a custom area.
#pragma once

#include "src/framework/navigation/LFileChooser.h"

class CNavEventHandler;

class CNavObjectChooser : public UNavServicesDialogs::LFileChooser {
public:
    // Whether the reply is valid; out (when given) receives the first item
    // chosen. Without a handler the standard event routine serves.
    bool CustomAskChooseObject(TFSSpec* out, CNavEventHandler* handler);
};
