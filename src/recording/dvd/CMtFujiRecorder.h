// DVD-R writers of the Mt. Fuji command set: the generic writer whose
// profile list tells whether it blanks DVD-RW, and whose free space counts
// two blocks more than its blank track shows.
#pragma once

#include "src/recording/dvd/CDVDRecorder.h"

class CMtFujiRecorder : public CDVDRecorder {
public:
    void CheckRecorderCapabilities() override;
    short GetFreeSpace(long* freeSectors) override;
};
