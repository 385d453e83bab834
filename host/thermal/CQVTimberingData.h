#pragma once
// One layer of a construction: its material data plus thickness and conductivity
// correction factor.

#include "CQVMateralData.h"

class CQVTimberingData : public CQVMateralData
{
public:
    CQVTimberingData();
    ~CQVTimberingData() override = default;

    // Resets the material data, thickness 0 m and correction factor 1.0.
    void Init() override;

    // Thickness, m.
    double GetThick() const { return m_thick; }
    Nerova::ErrorType SetThick(double thickness);
    // Conductivity correction factor a (λc = λ·a), dimensionless.
    double GetDrXsXz() const { return m_drXsXz; }
    Nerova::ErrorType SetDrXsXz(double factor);

private:
    double m_thick;  // m
    double m_drXsXz; // -
};
