// The sheet that asks for the title of an audio CD (nib "AudioInfo", window
// "DiscName"): the title field 'dTit' and the button 'dInt' that asks the
// CD-title database.
#pragma once

#include "src/hiview/nib/CNibDialogDirector.h"

class CAudioCDTitleDLOG : public CNibDialogDirector {
public:
    explicit CAudioCDTitleDLOG(unsigned long discID);

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    bool Validate() override;
    virtual void DoCDDB();

private:
    unsigned long fDiscID;
};
