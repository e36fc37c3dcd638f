// The commands the volume dialogs, their cards' buttons and their pop-up
// menus carry, beside the framework's own (Undo, Copy, Clear, OK).
#pragma once

#include "src/framework/core/FrameworkCommands.h"

namespace volumedialogs {

enum : long {
    // What a modal run ends with when the close box was clicked.
    kCloseBoxCommand = 4,
    kAddCommand = 25006,
    kRemoveCommand = 25007,
    kNewFolderCommand = 25072,
    kAliasOptionCommand = 25073,
    kMoveToStartCommand = 25068,
    kMoveToEndCommand = 25069,
    kVolumeDescriptorCommand = 31000,
    kMode1Command = 31002,
    kMode2Command = 31003,
    kBeepCommand = 31004,
    kSetDefaultsCommand = 31005,
    // Languages 0 to 7 of an electronic book disc.
    kFirstLanguageCommand = 31011,
    kLastLanguageCommand = 31018,
    // Namings 0 to 3.
    kFirstNamingCommand = 31020,
    kLastNamingCommand = 31023,
    kImportSessionCommand = 31030,
    kRemoveSessionCommand = 31031,
};

// The disc type of an electronic book disc, whose pop-up item is the third.
constexpr unsigned char kElectronicBookDiscType = 2;

} // namespace volumedialogs
