#include "src/disc/writing/StDisableAutoPlay.h"

StDisableAutoPlay::StDisableAutoPlay() {
    UHFS::GetAutoStartPrefs(fSaved);
    QTAutoStartPrefsRecord off;
    off.CDAudioAutoPlay = 0;
    off.CDROMAutoStart = 0;
    UHFS::SetAutoStartPrefs(off);
}

StDisableAutoPlay::~StDisableAutoPlay() { UHFS::SetAutoStartPrefs(fSaved); }
