/*
 * Saves the auto-start preferences, sets both fields to 0, and restores the saved ones on
 * destruction.
 */
#include "src/disc/chunks/StDisableAutoPlay.h"

StDisableAutoPlay::StDisableAutoPlay() {
    UHFS::GetAutoStartPrefs(fSaved);
    QTAutoStartPrefsRecord off{0, 0};
    UHFS::SetAutoStartPrefs(off);
}

StDisableAutoPlay::~StDisableAutoPlay() {
    UHFS::SetAutoStartPrefs(fSaved);
}
