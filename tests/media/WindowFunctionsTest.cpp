/*
 * Checks the Hann window as (1 + cos phase) / 2 between -pi and pi and as zero beyond: at -4 the
 * bare formula would give about 0.17.
 */
#include "src/media/conversion/CWindowFunctions.h"

#include <gtest/gtest.h>

#include <numbers>

TEST(WindowFunctions, HannRisesToOneAndVanishesOutside) {
    const double pi = std::numbers::pi;
    const struct {
        double phase, weight;
    } cases[] = {{0, 1.0}, {pi / 2, 0.5}, {-pi / 2, 0.5}, {pi, 0.0}, {-pi, 0.0}, {pi + 1e-9, 0.0}, {-4, 0.0}};
    for (const auto& c : cases) EXPECT_NEAR(CWindowFunctions::HannWindow(c.phase), c.weight, 1e-15) << c.phase;
}
