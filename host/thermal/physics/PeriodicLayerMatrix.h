#pragma once
// The periodic heat-transfer matrix of one homogeneous layer (ISO 13786, clause 6),
// shared by the 24 h transmittance and the summer check's harmonics.

#include <cmath>
#include <complex>

namespace WallPhysics
{
// Elements of the layer matrix for ξ = d/δ and δ/λc; Z22 = Z11.
struct LayerMatrix
{
    std::complex<double> Z11, Z12, Z21;
};

// ISO 13786 clause 6: Z11 = cosh ξ·cos ξ + i·sinh ξ·sin ξ,
// Z12 = −(δ/2λ)·[sinh ξ·cos ξ + cosh ξ·sin ξ + i·(cosh ξ·sin ξ − sinh ξ·cos ξ)],
// Z21 = −(λ/δ)·[sinh ξ·cos ξ − cosh ξ·sin ξ + i·(sinh ξ·cos ξ + cosh ξ·sin ξ)].
inline LayerMatrix LayerMatrixOf(double xi, double delta_m, double lambdaC_W_mK)
{
    const double ch = std::cosh(xi), sh = std::sinh(xi), c = std::cos(xi), sn = std::sin(xi);
    return {std::complex<double>(ch * c, sh * sn),
            -(delta_m / (2.0 * lambdaC_W_mK)) *
                std::complex<double>(sh * c + ch * sn, ch * sn - sh * c),
            -(lambdaC_W_mK / delta_m) * std::complex<double>(sh * c - ch * sn, sh * c + ch * sn)};
}
} // namespace WallPhysics
