// A keyboard layout: the character each key gives under each modifier.
//
// The platform's layouts are 'KCHR' resources chosen by the script's key
// layout id. This platform has one keyboard, the US layout, built in: its keys
// give plain, shifted, Caps Lock and Control characters; Command leaves the
// character as it is without Command, and Option adds nothing.
#pragma once

#include "base/MacTypes.h"

class KeyboardLayout {
public:
    static const KeyboardLayout& US();

    // The character of a virtual key code (0..127) under the high byte of the
    // event modifiers; 0 for keys that give no character.
    UInt8 Translate(UInt8 virtualKeyCode, UInt8 modifierByte) const;

private:
    KeyboardLayout();

    UInt8 fPlain[128]{};
    UInt8 fShifted[128]{};
};
