/*
 * Disposes of the descriptor still held at destruction; Keep leaves null, which is skipped.
 */
#include "src/framework/scripting/CWatchDesc.h"

CWatchDesc::~CWatchDesc() {
    if (fDesc) AEDisposeDesc(fDesc);
}
