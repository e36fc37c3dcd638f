// Icon files by freedesktop icon name: the PNG files of the icon themes in the
// XDG data folders ("Adwaita", then "hicolor"), and the bundle's own
// Resources/icons/NAME-SIZE.png. Only PNG files count: scalable images are
// not drawn here.
#pragma once

#include <string>
#include <vector>

namespace carbon_internal::icons {

// The themes' file of the name best fitting side pixels; empty when no theme
// has the name. Answers are kept for the run.
std::string FindThemeIcon(const std::string& name, int side);
// Every bundle file of the name ("NAME-16.png", "NAME-32.png", ...).
std::vector<std::string> FindBundleIcons(const std::string& name);

} // namespace carbon_internal::icons
