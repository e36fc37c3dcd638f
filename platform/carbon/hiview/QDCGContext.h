// Core Graphics drawing straight into a QuickDraw port, outside any view's
// drawing: the context covers the whole port, its origin is the port's
// bottom-left corner and y grows upward, whatever the port's origin and clip.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext);
// Releases the context and clears the reference; the port's pixels changed.
OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext);
