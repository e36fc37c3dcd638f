/*
 * Walks a linked chain of environments by recursion, so that teardown and foreground drawing
 * unwind in the reverse order of setup and background drawing.
 */
#include "src/framework/views/CEnvirons.h"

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

void CEnvirons::Background(CPane* pane, Rect* area) {
    DrawBefore(pane, area);
    if (fNextEnvirons) fNextEnvirons->Background(pane, area);
}

void CEnvirons::Foreground(CPane* pane, Rect* area) {
    if (fNextEnvirons) fNextEnvirons->Foreground(pane, area);
    DrawAfter(pane, area);
}

void CEnvirons::Append(CEnvirons* environs) {
    // An environment appended to itself would close the chain into a loop without end.
    if (!environs || environs == this) return;
    if (fNextEnvirons) fNextEnvirons->Append(environs);
    else fNextEnvirons = environs;
}
