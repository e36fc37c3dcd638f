// Leaving the process. ExitToShell is only reached when the program cannot go
// on (its own main returns normally), so the process ends with status 1.
#pragma once

[[noreturn]] void ExitToShell();
