#include "src/media/conversion/CWindowFunctions.h"

#include <cmath>
#include <numbers>

double CWindowFunctions::HannWindow(double phase) {
    if (phase < -std::numbers::pi || phase > std::numbers::pi) return 0.0;
    return 0.5 + 0.5 * std::cos(phase);
}

double CWindowFunctions::BlackmanWindow(double phase) {
    if (phase < -std::numbers::pi || phase > std::numbers::pi) return 0.0;
    // Summed so that the window's peak is exactly 1: the resamplers' centre
    // tap of 4096 depends on it.
    return 0.5 * std::cos(phase) + 0.08 * std::cos(2 * phase) + 0.42;
}
