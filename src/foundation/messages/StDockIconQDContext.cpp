/*
 * Begins the Dock tile's drawing context on construction and ends it on destruction; without OS X,
 * fPort stays null and nothing is done.
 */
#include "src/foundation/messages/StDockIconQDContext.h"

#include "carbon/windows/DockTile.h"
#include "src/foundation/system/UCarbon.h"

StDockIconQDContext::StDockIconQDContext() {
    if (UCarbon::RunningOnX()) fPort = BeginQDContextForApplicationDockTile();
}

StDockIconQDContext::~StDockIconQDContext() {
    if (fPort) EndQDContextForApplicationDockTile(fPort);
}

void StDockIconQDContext::Flush() {
    if (fPort) QDFlushPortBuffer(fPort, nullptr);
}
