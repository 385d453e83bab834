#include "CQVTimberingData.h"

#include <cmath>

CQVTimberingData::CQVTimberingData()
{
    CQVTimberingData::Init();
}

void CQVTimberingData::Init()
{
    CQVMateralData::Init();
    m_thick = 0.0;
    m_drXsXz = 1.0;
}

Nerova::ErrorType CQVTimberingData::SetThick(double thickness)
{
    m_thick = thickness;
    if (!std::isfinite(thickness))
        return Nerova::ErrorNotFinite;
    return thickness < 0.0 ? Nerova::ErrorNegativeThickness : Nerova::ErrorNone;
}

Nerova::ErrorType CQVTimberingData::SetDrXsXz(double factor)
{
    m_drXsXz = factor;
    return std::isfinite(factor) ? Nerova::ErrorNone : Nerova::ErrorNotFinite;
}
