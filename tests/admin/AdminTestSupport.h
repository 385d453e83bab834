#pragma once
// The administrator's tests: a catalog database on the test engine, rows inserted with
// plain bound SQL, and a recorder in place of the message service.

#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CatalogTestDb.h"
#include "QVMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace envcat_test
{
struct ShownMessage
{
    CString text;
    CString caption;
    Nerova::MessageIcon icon;
    Nerova::MessageButtons buttons;
};

// Records every message shown while it lives and answers IDOK.
class MessageRecorder
{
public:
    MessageRecorder()
    {
        m_previous = Nerova::SetMessageHandler(
            [this](const CString& text, const CString& caption, Nerova::MessageIcon icon,
                   Nerova::MessageButtons buttons)
            {
                m_shown.push_back({text, caption, icon, buttons});
                return static_cast<int>(Nerova::IDOK);
            });
    }
    ~MessageRecorder() { Nerova::SetMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<ShownMessage>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    Nerova::MessageHandler m_previous;
    std::vector<ShownMessage> m_shown;
};

inline CString CategoryTable()
{
    return CQVBSCategory().GetTableName();
}
inline CString TypeTable()
{
    return CQVBSType().GetTableName();
}
inline CString CodeTable()
{
    return CQVBSCode().GetTableName();
}
inline CString CompositionTable()
{
    return CQVBoundingStructure().GetTableName();
}
inline CString MaterialTypeTable()
{
    return CQVTimberingType().GetTableName();
}
inline CString MaterialTable()
{
    return CQVTimbering().GetTableName();
}

class AdminDbTest : public CatalogDbTest
{
protected:
    // Inserts one row and gives its ID (an explicit "ID" column is allowed).
    int Insert(const CString& table, const std::string& columns, const Tavrel::SqlParams& values)
    {
        std::string marks;
        for (size_t i = 0; i < values.size(); ++i)
            marks += i ? ",?" : "?";
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query("insert into " + table + " (" + columns + ") values (" + marks +
                                    ") returning ID",
                                values, rs))
            << Db()->GetLastError();
        int id = 0;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], id);
        return id;
    }

    int Category(const std::string& name, int order)
    {
        return Insert(CategoryTable(), "Name,OrderId", {name, order});
    }
    int CategoryWithId(int id, const std::string& name, int order)
    {
        return Insert(CategoryTable(), "ID,Name,OrderId", {id, name, order});
    }
    int Type(const std::string& name, int categoryId)
    {
        return Insert(TypeTable(), "Name,BSDLId", {name, categoryId});
    }
    int Code(const std::string& name, int typeId)
    {
        return Insert(CodeTable(), "Name,BSTId", {name, typeId});
    }
    int Composition(int codeId, const std::string& ids, const std::string& thickMm = "",
                    const std::string& factors = "")
    {
        return Insert(CompositionTable(), "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP",
                      {codeId, ids, thickMm, factors, 0});
    }
    int MaterialType(const std::string& name)
    {
        return Insert(MaterialTypeTable(), "Name", {name});
    }
    // density kg/m³, conductivity W/(m·K), specific heat kJ/(kg·K)
    int Material(const std::string& name, int typeId, double density = 1800.0,
                 double conductivity = 0.81, double specificHeat = 1.05)
    {
        return Insert(MaterialTable(), "Name,TTId,GMD,DrXs,BRr",
                      {name, typeId, density, conductivity, specificHeat});
    }
    int MaterialWithId(int id, const std::string& name, int typeId)
    {
        return Insert(MaterialTable(), "ID,Name,TTId,GMD,DrXs,BRr",
                      {id, name, typeId, 1800.0, 0.81, 1.05});
    }

    // Rows of the table with that ID (0 or 1), or all rows when id is 0.
    int Rows(const CString& table, int id = 0)
    {
        Tavrel::ResultSet rs;
        const bool ok =
            id ? Db()->Query("select count(*) as n from " + table + " where ID=?", {id}, rs)
               : Db()->Query("select count(*) as n from " + table, {}, rs);
        EXPECT_TRUE(ok) << Db()->GetLastError();
        int n = -1;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], n);
        return n;
    }
    // Composition rows of one construction.
    int CompositionRows(int codeId)
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query(
            "select count(*) as n from " + CompositionTable() + " where BSCId=?", {codeId}, rs))
            << Db()->GetLastError();
        int n = -1;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], n);
        return n;
    }

    void Drop(const CString& table)
    {
        ASSERT_TRUE(Db()->RunSql("drop table " + table)) << Db()->GetLastError();
    }

    MessageRecorder m_messages;
};
} // namespace envcat_test
