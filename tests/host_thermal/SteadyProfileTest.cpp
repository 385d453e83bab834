// The steady temperature profile, against hand-worked values.

#include "SteadyProfile.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(SteadyProfileTest, InsulatedBrickWallInterfacesFromTheOuterSurface)
{
    // The insulated 370 brick wall of the thermal notes (outer face first: mortar 20
    // λ 0.93, EPS 80 λc 0.039·1.2, brick 370 λ 0.57, mortar 20), Ri 0.11, Re 0.04:
    // R0 = 2.551535, q = 28/2.551535 = 10.97379 W/m²; from the inside 18 − q·0.11 =
    // 16.7929, −q·0.021505 → 16.5569, −q·0.649123 → 9.4336, −q·1.709402 → −9.3251,
    // −q·0.021505 → −9.5611 = −10 + q·0.04 (hand-worked).
    const std::vector<double> r = {0.02 / 0.93, 0.08 / (0.039 * 1.2), 0.37 / 0.57, 0.02 / 0.93};
    const double q = WallPhysics::HeatFlux_W_m2(1.0 / 2.551535, 18.0, -10.0);
    EXPECT_NEAR(q, 10.97379, 1e-5);
    double t[5];
    WallPhysics::InterfaceTemperatures(r.data(), 4, 18.0, 1.0 / 0.11, q, t);
    const double expected[] = {-9.5611, -9.3251, 9.4336, 16.5569, 16.7929};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(t[i], expected[i], 1e-4) << "interface " << i;
}

TEST(SteadyProfileTest, NoLayersLeavesOnlyTheSurface)
{
    // ΣR = 0: the one face is 18 − 28/0.15·0.11 = −2.5333 °C.
    const double q = WallPhysics::HeatFlux_W_m2(1.0 / 0.15, 18.0, -10.0);
    double t[1];
    WallPhysics::InterfaceTemperatures(nullptr, 0, 18.0, 1.0 / 0.11, q, t);
    EXPECT_NEAR(t[0], 18.0 - 28.0 / 0.15 * 0.11, 1e-12);
}
} // namespace
