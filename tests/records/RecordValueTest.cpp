// The records as values: defaults, Init through either base, and copying.

#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "RecordTraits.h"

#include <gtest/gtest.h>

using records_test::ExpectSameRecord;
using records_test::Traits;

namespace
{
template <class R> class ClassificationValueTest : public ::testing::Test
{
protected:
    static R Sample()
    {
        R r;
        r.ID = 3;
        r.m_nUserData = 4;
        r.m_strUserData = "source text";
        Traits<R>::SetName(r, "Brick");
        Traits<R>::SetFields(r, 11);
        return r;
    }
};

using ClassificationRecords =
    ::testing::Types<CQVTimberingType, CQVBSCategory, CQVBSType, CQVBSCode>;
TYPED_TEST_SUITE(ClassificationValueTest, ClassificationRecords);

TYPED_TEST(ClassificationValueTest, CopiesKeepTheTargetsUserText)
{
    const TypeParam src = this->Sample();

    const TypeParam copy(src);
    ExpectSameRecord(copy, src);
    EXPECT_EQ(copy.m_nUserData, 4);
    EXPECT_EQ(copy.m_strUserData, "") << "copy construction starts from a default record";

    TypeParam target;
    target.m_strUserData = "target text";
    target = src;
    ExpectSameRecord(target, src);
    EXPECT_EQ(target.m_nUserData, 4);
    EXPECT_EQ(target.m_strUserData, "target text");

    TypeParam self = this->Sample();
    TypeParam& alias = self;
    self = alias;
    ExpectSameRecord(self, src);
}

TYPED_TEST(ClassificationValueTest, InitResetsTheRecordsOwnFieldsOnly)
{
    TypeParam r = this->Sample();
    tagDBSTRUCT& base = r;
    base.Init();
    ExpectSameRecord(r, TypeParam());
    EXPECT_EQ(r.m_nUserData, 4);
    EXPECT_EQ(r.m_strUserData, "source text");
}

TEST(TimberingValue, OneInitServesBothBases)
{
    CQVTimbering fresh;
    EXPECT_EQ(fresh.TTId, 0);
    EXPECT_EQ(fresh.ID, 0);
    EXPECT_EQ(fresh.GetStuffID(), 0);
    EXPECT_EQ(fresh.GetStuffName(), "");

    auto filled = []
    {
        CQVTimbering t;
        t.ID = 5;
        t.TTId = 2;
        t.SetStuffID(5);
        t.SetStuffName("Brick");
        t.SetGMD(1800);
        t.SetDrXs(0.81);
        t.SetBRr(1.05);
        return t;
    };
    CQVTimbering viaRecord = filled();
    static_cast<tagDBSTRUCT&>(viaRecord).Init();
    CQVTimbering viaMaterial = filled();
    static_cast<CQVMateralData&>(viaMaterial).Init();
    for (const CQVTimbering* t : {&viaRecord, &viaMaterial})
    {
        EXPECT_EQ(t->ID, 0);
        EXPECT_EQ(t->TTId, 0);
        EXPECT_EQ(t->GetStuffID(), 0);
        EXPECT_EQ(t->GetStuffName(), "");
        EXPECT_EQ(t->GetGMD(), 0.0);
        EXPECT_EQ(t->GetDrXs(), 0.0);
        EXPECT_EQ(t->GetBRr(), 0.0);
    }
}

TEST(TimberingValue, CopiesCopyEveryField)
{
    CQVTimbering src;
    src.ID = 5;
    src.m_nUserData = 6;
    src.m_strUserData = "source text";
    src.TTId = 2;
    src.SetStuffID(5);
    src.SetStuffName("Brick");
    src.SetGMD(1800);
    src.SetDrXs(0.81);
    src.SetBRr(1.05);
    CQVTimbering target;
    target = src;
    for (const CQVTimbering& c : {CQVTimbering(src), target})
    {
        ExpectSameRecord(c, src);
        EXPECT_EQ(c.GetStuffID(), 5);
        EXPECT_EQ(c.m_nUserData, 6);
        EXPECT_EQ(c.m_strUserData, "source text");
    }
}

CQVBoundingStructure SampleComposition()
{
    CQVBoundingStructure b;
    b.ID = 9;
    b.m_nUserData = 1;
    b.m_strUserData = "source text";
    b.BSId = 9;
    b.BSCId = 4;
    b.TIdS = "7,12";
    b.HouDuS = "240.00,20.00";
    b.XzXsS = "1.00,1.10";
    b.HaveDemoBMP = 1;
    CQVMateralData brick;
    brick.SetStuffID(7);
    brick.SetStuffName("Brick");
    brick.SetDrXs(0.81);
    b.TimberingAry.Add(brick);
    b.HouDuAry.Add(240.0);
    b.HouDuAry.Add(20.0);
    b.XzXsAry.Add(1.0);
    return b;
}

void ExpectSameComposition(const CQVBoundingStructure& a, const CQVBoundingStructure& b)
{
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.m_nUserData, b.m_nUserData);
    EXPECT_EQ(a.m_strUserData, b.m_strUserData);
    EXPECT_EQ(a.BSId, b.BSId);
    EXPECT_EQ(a.BSCId, b.BSCId);
    EXPECT_EQ(a.TIdS, b.TIdS);
    EXPECT_EQ(a.HouDuS, b.HouDuS);
    EXPECT_EQ(a.XzXsS, b.XzXsS);
    EXPECT_EQ(a.HaveDemoBMP, b.HaveDemoBMP);
    ASSERT_EQ(a.TimberingAry.GetSize(), b.TimberingAry.GetSize());
    for (int i = 0; i < a.TimberingAry.GetSize(); ++i)
    {
        EXPECT_EQ(a.TimberingAry[i].GetStuffID(), b.TimberingAry[i].GetStuffID());
        EXPECT_EQ(a.TimberingAry[i].GetStuffName(), b.TimberingAry[i].GetStuffName());
        EXPECT_EQ(a.TimberingAry[i].GetDrXs(), b.TimberingAry[i].GetDrXs());
    }
    EXPECT_EQ(a.HouDuAry, b.HouDuAry);
    EXPECT_EQ(a.XzXsAry, b.XzXsAry);
}

TEST(CompositionValue, CopiesCopyEveryField)
{
    const CQVBoundingStructure src = SampleComposition();
    const CQVBoundingStructure copy(src);
    ExpectSameComposition(copy, src);
    CQVBoundingStructure target;
    target = src;
    ExpectSameComposition(target, src);
    CQVBoundingStructure& alias = target;
    target = alias;
    ExpectSameComposition(target, src);
}

TEST(CompositionValue, InitResetsBothViews)
{
    const CQVBoundingStructure empty;
    EXPECT_EQ(empty.ID, 0);
    EXPECT_EQ(empty.GetLayerCount(), 0);
    for (int view = 0; view < 2; ++view)
    {
        CQVBoundingStructure b = SampleComposition();
        if (view == 0)
            static_cast<tagDBSTRUCT&>(b).Init();
        else
            static_cast<CQVBoundingStructureData&>(b).Init();
        b.m_nUserData = empty.m_nUserData;
        b.m_strUserData = empty.m_strUserData;
        ExpectSameComposition(b, empty);
    }
}
} // namespace
