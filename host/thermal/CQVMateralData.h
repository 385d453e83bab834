#pragma once
// A material of the catalog as the thermal objects see it: id, name, dry density,
// conductivity and specific heat.

#include "CQVObject.h"
#include "CString.h"
#include "ErrorType.h"

class CQVMateralData : public CQVDBObject
{
public:
    CQVMateralData();
    ~CQVMateralData() override = default;

    // Resets to id 0, an empty name and 0 for every physical value.
    virtual void Init();

    long GetStuffID() const { return m_stuffId; }
    Nerova::ErrorType SetStuffID(long id);
    const CString& GetStuffName() const { return m_stuffName; }
    Nerova::ErrorType SetStuffName(const CString& name);

    // Dry density, kg/m³.
    double GetGMD() const { return m_gmd; }
    Nerova::ErrorType SetGMD(double density);
    // Thermal conductivity, W/(m·K).
    double GetDrXs() const { return m_drXs; }
    Nerova::ErrorType SetDrXs(double conductivity);
    // Specific heat, kJ/(kg·K).
    double GetBRr() const { return m_bRr; }
    Nerova::ErrorType SetBRr(double specificHeat);

    // The setters store every value as given (the calculator decides what is valid)
    // and report a NaN or infinite value with ErrorNotFinite.

private:
    long m_stuffId;
    CString m_stuffName;
    double m_gmd;  // kg/m³
    double m_drXs; // W/(m·K)
    double m_bRr;  // kJ/(kg·K)
};
