// The system beep. In this build it sounds on the terminal (when stderr is
// one), is counted for the headless presenter and is reported to the
// interaction observer.
#pragma once

void SysBeep(short duration);
