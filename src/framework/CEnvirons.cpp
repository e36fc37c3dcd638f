/*
 * Runs a chain of environments front to back on Setup and back to front on Teardown, so state set
 * last is put back first. Append ignores null and the environment itself.
 */
#include "src/framework/CEnvirons.h"

CEnvirons::~CEnvirons() {
    delete fNextEnvirons;
}

void CEnvirons::Setup() {
    Restore();
    if (fNextEnvirons) fNextEnvirons->Setup();
}

void CEnvirons::Teardown() {
    if (fNextEnvirons) fNextEnvirons->Teardown();
    PutBack();
}

void CEnvirons::Append(CEnvirons* environs) {
    if (!environs || environs == this) return;
    if (fNextEnvirons) fNextEnvirons->Append(environs);
    else fNextEnvirons = environs;
}
