// The binding of the MPEG encoder library, "dorevur.bundle", a shared library
// beside the program: its three entry points, bound once by name, each taking
// the parameter block. Without the library every call answers -1.
#pragma once

#include "codecs/VemoParams.h"

// Binds the library when it is there; 0 also when it is not (the calls then
// answer -1). May be called again.
OSStatus DoreVurWrapperInit();
bool DoreVurIsBound();

// Clears the private word, sets the memory hooks and starts a run.
long CallVemo_Initialize(VemoParams* block);
long CallVemo_DoWork(VemoParams* block);
long CallVemo_Finalize(VemoParams* block);

void* VemoMemAlloc(void* context, long size, long flags);
void VemoMemFree(void* context, void* block);

// One run: initialise, the work when that answered 0, and always the
// finalisation. Answers the first nonzero result (a positive work result is
// the library's success).
long RunVemo(VemoParams* block);
