// The sound output devices: components of type 'sdev'.
#pragma once

#include "base/MacTypes.h"
#include "carbon/processes/Components.h"

class USound {
public:
    // Subtypes that are not offered as outputs unless all are asked for.
    static constexpr OSType kHALSubType = 'hal?';
    static constexpr OSType kDVSubType = 'dv  ';

    static bool HasSoundManager3() { return true; }
    // The named output components, at most maximum of them, without the
    // hardware-abstraction and DV ones unless all; answers how many.
    static short FindSoundOutputComponents(short maximum, Component list[], bool all);
    // The component's name (the default output's for null), empty when not
    // available; answers the component used.
    static Component GetComponentName(Component component, Str255 name);
    // The component's subtype (the default output's for null); '????' when
    // not available.
    static OSType GetSoundComponentSubType(Component component);
    // The first named output; null when there is none.
    static Component GetDefaultSoundOutputComponent();
    // The first output of the subtype, else the default output.
    static Component FindSoundOutputComponent(OSType subType);
};
