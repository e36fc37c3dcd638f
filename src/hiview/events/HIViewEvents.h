// The program's own event class, with which views announce changes and
// attachments answer who they are, and the parameters of its events.
#pragma once

#include "carbon/events/CarbonEvents.h"

enum : UInt32 {
    kEventClassKavor = 'ZAv3',
    // Asks an attachment of a signature for its address.
    kEventKavorThis = 'This',
};

enum : EventParamName {
    kEventParamSignature = 'Sign',
    kEventParamThis = 'This',
    // The TViewPlus and the drop data of a drop command.
    kEventParamViewPlus = 'Vew+',
    kEventParamDropData = 'DpDt',
};

enum : EventParamType {
    typeThis = 'This',
    typeViewPlus = 'Vew,',
    typeDropData = 'DpDu',
};
