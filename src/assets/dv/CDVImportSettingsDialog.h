// The sheet before a camcorder import: the camera's descriptions, whether to
// rewind the tape first and how much of it to import at most; or to import
// by writing the disc at once.
#pragma once

#include "src/hiview/nib/CNibDialogDirector.h"

class KavorMediaAssetCamera;

class CDVImportSettingsDialog : public CNibDialogDirector {
public:
    static constexpr long kImportByWriting = 'ImpR';

    // True when the user confirmed the import; importing by writing applies
    // the settings, starts the write and answers false.
    static bool RunDVImportSettingsDialog(KavorMediaAssetCamera* camera);

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    static long MenuItemToImportDuration(long item);
    static long ImportDurationToMenuItem(long seconds);
};
