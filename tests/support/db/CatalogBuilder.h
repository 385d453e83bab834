#pragma once
// Rows for a small test catalog, inserted with plain bound SQL.

#include "ADODatabase.h"
#include "CString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace envcat_test
{
class CatalogBuilder
{
public:
    explicit CatalogBuilder(Tavrel::CADODatabase* db) : m_db(db) {}

    int Insert(const std::string& table, const std::string& columns, const Tavrel::SqlParams& v)
    {
        std::string marks;
        for (size_t i = 0; i < v.size(); ++i)
            marks += i ? ",?" : "?";
        Tavrel::ResultSet rs;
        EXPECT_TRUE(m_db->Query("insert into " + table + " (" + columns + ") values (" + marks +
                                    ") returning ID",
                                v, rs))
            << m_db->GetLastError();
        int id = 0;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], id);
        return id;
    }
    int Category(const std::string& name, int order)
    {
        return Insert("BSDaLei", "Name,OrderId", {name, order});
    }
    int Type(const std::string& name, int category)
    {
        return Insert("BSType", "Name,BSDLId", {name, category});
    }
    int Material(const std::string& name, double conductivity, double density = 1000,
                 double specificHeat = 1.0)
    {
        if (!m_materialType)
            m_materialType = Insert("TimberingType", "Name", {std::string("测试")});
        return Insert("Timbering", "Name,TTId,GMD,DrXs,BRr",
                      {name, m_materialType, density, conductivity, specificHeat});
    }
    // A construction with one composition row (ids, thicknesses in mm, factors).
    int Code(const std::string& name, int type, const std::string& ids, const std::string& thick,
             const std::string& factors)
    {
        const int code = Insert("BSCode", "Name,BSTId", {name, type});
        Insert("BoundingStructure", "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP",
               {code, ids, thick, factors, 0});
        return code;
    }
    // A one-layer construction of the material, thickness in mm, factor 1.
    int Wall(const std::string& name, int type, int material, double thickMm)
    {
        return Code(name, type, std::to_string(material), FormatString("%.2f", thickMm), "1.00");
    }

private:
    Tavrel::CADODatabase* m_db;
    int m_materialType = 0;
};

// Summer U of a one-layer wall under the default coefficients (19.0 outside, 8.7
// inside), W/(m²·K).
inline double OneLayerU(double thickMm, double conductivity)
{
    return 1.0 / (1.0 / 8.7 + thickMm * 0.001 / conductivity + 1.0 / 19.0);
}

// The thickness (mm) that gives a one-layer wall the summer U.
inline double ThickForU(double u, double conductivity)
{
    return (1.0 / u - 1.0 / 8.7 - 1.0 / 19.0) * conductivity * 1000.0;
}
} // namespace envcat_test
