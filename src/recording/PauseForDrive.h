// The pause between two questions to a drive that is busy with a long
// operation (blanking, closing, a simulated write ending).
#pragma once

// Sleeps the calling thread, letting other threads run. Under a clock other
// than the system's (a test's virtual clock) the time passes on that clock at
// once, so that a drive emulated on the same clock finishes its work without
// real seconds going by.
void PauseForDrive(int milliseconds);
