#include "SteadyProfile.h"

namespace WallPhysics
{
double HeatFlux_W_m2(double k_W_m2K, double inside_C, double outside_C)
{
    return k_W_m2K * (inside_C - outside_C);
}

void InterfaceTemperatures(const double* layerR_m2K_W, int count, double inside_C,
                           double alphaI_W_m2K, double heatFlux_W_m2, double* interface_C)
{
    // From the room outwards: the inner surface lies q·Ri below the room air, each
    // layer takes q·R_j more.
    interface_C[count] = inside_C - heatFlux_W_m2 / alphaI_W_m2K;
    for (int j = count; j-- > 0;)
        interface_C[j] = interface_C[j + 1] - heatFlux_W_m2 * layerR_m2K_W[j];
}
} // namespace WallPhysics
