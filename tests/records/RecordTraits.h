#pragma once
// What the record tests need to know of each record class: its name, the fields a
// row stores besides the name, its table and its look-up by name.

#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSType.h"
#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"

#include <gtest/gtest.h>

namespace records_test
{
inline CQVDBGlobalSetting* Settings()
{
    return CQVDBGlobalSetting::GetGlobalSetting();
}

template <class R> struct Traits;

template <> struct Traits<CQVTimberingType>
{
    static CString Name(const CQVTimberingType& r) { return r.Name; }
    static void SetName(CQVTimberingType& r, const CString& n) { r.Name = n; }
    // The type stores nothing besides its name.
    static void SetFields(CQVTimberingType&, int) {}
    static void ExpectSameFields(const CQVTimberingType&, const CQVTimberingType&) {}
    static CString Table() { return Settings()->GetTimberingTypeTableName(); }
    static int LookUp(const char* name, Tavrel::CADODatabase* db)
    {
        return CQVTimberingType::HasTimberingType(name, db);
    }
    static constexpr bool kHasLookUp = true;
};

template <> struct Traits<CQVTimbering>
{
    static CString Name(const CQVTimbering& r) { return r.GetStuffName(); }
    static void SetName(CQVTimbering& r, const CString& n) { r.SetStuffName(n); }
    static void SetFields(CQVTimbering& r, int seed)
    {
        r.TTId = seed;
        r.SetGMD(1000.0 + seed);
        r.SetDrXs(0.01 * seed);
        r.SetBRr(0.5 + seed);
    }
    static void ExpectSameFields(const CQVTimbering& a, const CQVTimbering& b)
    {
        EXPECT_EQ(a.TTId, b.TTId);
        EXPECT_DOUBLE_EQ(a.GetGMD(), b.GetGMD());
        EXPECT_DOUBLE_EQ(a.GetDrXs(), b.GetDrXs());
        EXPECT_DOUBLE_EQ(a.GetBRr(), b.GetBRr());
    }
    static CString Table() { return Settings()->GetTimberingTableName(); }
    static int LookUp(const char* name, Tavrel::CADODatabase* db)
    {
        return CQVTimbering::HasTimbering(name, db);
    }
    static constexpr bool kHasLookUp = true;
};

template <> struct Traits<CQVBSCategory>
{
    static CString Name(const CQVBSCategory& r) { return r.Name; }
    static void SetName(CQVBSCategory& r, const CString& n) { r.Name = n; }
    static void SetFields(CQVBSCategory&, int) {}
    static void ExpectSameFields(const CQVBSCategory&, const CQVBSCategory&) {}
    static CString Table() { return Settings()->GetBSDaLeiTableName(); }
};

template <> struct Traits<CQVBSType>
{
    static CString Name(const CQVBSType& r) { return r.Name; }
    static void SetName(CQVBSType& r, const CString& n) { r.Name = n; }
    static void SetFields(CQVBSType& r, int seed) { r.BSDLId = seed; }
    static void ExpectSameFields(const CQVBSType& a, const CQVBSType& b)
    {
        EXPECT_EQ(a.BSDLId, b.BSDLId);
    }
    static CString Table() { return Settings()->GetBSTypeTableName(); }
    // The type has no look-up by name.
    static int LookUp(const char*, Tavrel::CADODatabase*) { return 0; }
    static constexpr bool kHasLookUp = false;
};

template <> struct Traits<CQVBSCode>
{
    static CString Name(const CQVBSCode& r) { return r.Name; }
    static void SetName(CQVBSCode& r, const CString& n) { r.Name = n; }
    static void SetFields(CQVBSCode& r, int seed) { r.BSTId = seed; }
    static void ExpectSameFields(const CQVBSCode& a, const CQVBSCode& b)
    {
        EXPECT_EQ(a.BSTId, b.BSTId);
    }
    static CString Table() { return Settings()->GetBSCodeTableName(); }
    static int LookUp(const char* name, Tavrel::CADODatabase* db)
    {
        return CQVBSCode::HasBSCode(name, db);
    }
    static constexpr bool kHasLookUp = true;
};

// ID, name and the stored fields agree.
template <class R> void ExpectSameRecord(const R& actual, const R& expected)
{
    EXPECT_EQ(actual.ID, expected.ID);
    EXPECT_EQ(Traits<R>::Name(actual), Traits<R>::Name(expected));
    Traits<R>::ExpectSameFields(actual, expected);
}
} // namespace records_test
