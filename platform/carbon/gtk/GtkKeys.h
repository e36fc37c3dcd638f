// GDK's keys and modifiers in the model's terms: a virtual key code of the US
// layout, the key's Mac Roman character and the event modifiers. Ctrl is the
// command key, Alt the option key and Super the control key, so that the
// program's command keys fall under the fingers a Linux user expects.
#pragma once

#include "carbon/events/Events.h"

#include <optional>

struct MacKey {
    UInt16 code;
    UInt8 character;
};

class GtkKeys {
public:
    // The model's modifiers of a GDK state (GdkModifierType bits); btnState
    // is not among them.
    static EventModifiers ModifiersOf(unsigned gdkState);
    // The key of a GDK key value; none for keys the model has no use for
    // (function keys, the modifiers themselves) and for characters Mac Roman
    // lacks.
    static std::optional<MacKey> KeyOf(unsigned keyval);
    // The virtual code of a modifier key (Shift, Control, Alt, Super, Caps
    // Lock), which the model holds in its key map; none for other keys.
    static std::optional<UInt16> ModifierKeyOf(unsigned keyval);
};
