// The framework's command numbers. Menu items carry them after "#"; an item
// without one is sent as -(menu id × 65536 + item).
#pragma once

enum : long {
    kQuitCommand = 1,
    kNewCommand = 2,
    kOpenCommand = 3,
    kCloseCommand = 4,
    kSaveCommand = 5,
    kSaveAsCommand = 6,
    kRevertCommand = 7,
    kPageSetupCommand = 8,
    kPrintCommand = 9,
    kUndoCommand = 16,
    kCutCommand = 18,
    kCopyCommand = 19,
    kPasteCommand = 20,
    kClearCommand = 21,
    kToggleClipboardCommand = 22,
    kSelectAllCommand = 23,
    kOKCommand = 100,
    kCancelCommand = 101,
    // The help menu's items: 'Hela' plus the item number.
    kHelpMenuCommandBase = 'Hela',
};
