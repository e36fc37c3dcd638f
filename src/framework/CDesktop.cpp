/*
 * Starts the desktop active and clears gDesktop when the object it names dies.
 */
#include "src/framework/CDesktop.h"

CDesktop* gDesktop = nullptr;

CDesktop::CDesktop() {
    fActive = true;
}

CDesktop::~CDesktop() {
    if (gDesktop == this) gDesktop = nullptr;
}
