/*
 * Restoring this environment resets the current port's pen through PenNormal.
 */
#include "src/framework/text/CEnvironment.h"

#include "carbon/drawing/QuickDraw.h"

void CEnvironment::Restore() { PenNormal(); }
