// A save dialog with a custom area.
#pragma once

#include "src/framework/navigation/LFileDesignator.h"

class CNavEventHandler;

class CCustomNavFileDesignator : public UNavServicesDialogs::LFileDesignator {
public:
    using LFileDesignator::AskDesignateFile;
    // Whether the reply is valid.
    bool AskDesignateFile(const TCFString& defaultName, CNavEventHandler& handler);
};
