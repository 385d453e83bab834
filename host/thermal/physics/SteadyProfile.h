#pragma once
// The steady temperature profile through a wall: the heat flux at a given
// heat-transfer coefficient and the temperature at each layer interface.
//
// Layers in array order, outer face first. Units: resistances m²·K/W, surface
// coefficients and K W/(m²·K), temperatures °C, heat flux W/m².

namespace WallPhysics
{
// Steady heat flux through the wall q = K·(ti − te), W/m² (GB 50176-2016, 3.4).
double HeatFlux_W_m2(double k_W_m2K, double inside_C, double outside_C);

// Interface temperatures of the steady profile (GB 50176-2016, 3.4: the temperature
// at any interface θm = ti − q·(Ri + Σ R of the layers inside it)). interface_C gets
// count + 1 values: [0] the outer surface, [count] the inner surface, [j] the face
// between layer j−1 and layer j. layerR_m2K_W[j] is the resistance of array layer j.
void InterfaceTemperatures(const double* layerR_m2K_W, int count, double inside_C,
                           double alphaI_W_m2K, double heatFlux_W_m2, double* interface_C);
} // namespace WallPhysics
