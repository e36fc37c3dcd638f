// The records behind Core Graphics contexts and images, for the view files of
// this module.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

#include <cairo.h>

#include <vector>

struct CGContext {
    cairo_t* cr = nullptr;
    long retainCount = 1;
    // A bitmap context's own pixels (null when the caller gave them).
    unsigned char* ownPixels = nullptr;
    cairo_surface_t* bitmap = nullptr;
    // Stacks with SaveGState: fill and stroke colours, alpha.
    struct Colours {
        double fill[4] = {0, 0, 0, 1};
        double stroke[4] = {0, 0, 0, 1};
        double alpha = 1;
    };
    std::vector<Colours> saved;
    Colours colours;
};

struct CGImage {
    cairo_surface_t* surface = nullptr; // ARGB32, owned
    long retainCount = 1;
};

namespace carbon_internal {

// A context drawing through cr (referenced, not owned).
CGContextRef NewCGContext(cairo_t* cr);
// A new reference to the Cairo context behind a CGContextRef given as the
// theme's untyped context argument.
cairo_t* ReferenceCairo(void* context);
// A new image holding a reference to the surface.
CGImageRef NewCGImage(cairo_surface_t* surface);

} // namespace carbon_internal
