#include "CQVMateralData.h"

#include <cmath>

namespace
{
Nerova::ErrorType Finite(double v)
{
    return std::isfinite(v) ? Nerova::ErrorNone : Nerova::ErrorNotFinite;
}
} // namespace

CQVMateralData::CQVMateralData()
{
    CQVMateralData::Init();
}

void CQVMateralData::Init()
{
    m_stuffId = 0;
    m_stuffName.Empty();
    m_gmd = 0.0;
    m_drXs = 0.0;
    m_bRr = 0.0;
}

Nerova::ErrorType CQVMateralData::SetStuffID(long id)
{
    m_stuffId = id;
    return Nerova::ErrorNone;
}

Nerova::ErrorType CQVMateralData::SetStuffName(const CString& name)
{
    m_stuffName = name;
    return Nerova::ErrorNone;
}

Nerova::ErrorType CQVMateralData::SetGMD(double density)
{
    m_gmd = density;
    return Finite(density);
}

Nerova::ErrorType CQVMateralData::SetDrXs(double conductivity)
{
    m_drXs = conductivity;
    return Finite(conductivity);
}

Nerova::ErrorType CQVMateralData::SetBRr(double specificHeat)
{
    m_bRr = specificHeat;
    return Finite(specificHeat);
}
