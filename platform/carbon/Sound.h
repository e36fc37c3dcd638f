// The system beep. In this build it sounds on the terminal (when stderr is
// one) and is reported to the interaction observer.
#pragma once

void SysBeep(short duration);
