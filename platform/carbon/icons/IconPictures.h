// What icon references and icon suites share: the images behind theme names,
// kept for the run, and drawing one image into the current port.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/icons/IconImages.h"

#include <string>
#include <vector>

namespace carbon_internal::icons {

// The side of the largest square in r.
int SquareSide(const Rect& r);
// The same side in the current port's surface pixels, for picking the image
// that draws it best.
int SurfaceSide(const Rect& r);
// The image of the first name that a theme or the bundle has, best for side;
// null when none has any. The image stays the cache's.
cairo_surface_t* NamedImage(const std::vector<std::string>& names, int side);
// The bundle's images of one name, at every size.
IconImageSet BundleImages(const std::string& name);
// Draws image into the square centred in r in the current port;
// noSuchIconErr without an image.
OSErr PlotInPort(const Rect& r, cairo_surface_t* image, IconTransformType transform);

} // namespace carbon_internal::icons
