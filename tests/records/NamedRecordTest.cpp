// The named records (material type, material, bounding-structure type, named bounding
// structure) on the test engine: existence by name, insert and update by name, the
// look-ups by name, and failures when the table is missing.

#include "CQVTimbering.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "DBStatusCode.h"
#include "RecordTraits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using records_test::ExpectSameRecord;
using records_test::Traits;

namespace
{
static_assert(Nerova::DBStatusFailed == 1 && Nerova::DBStatusExist == 2 &&
                  Nerova::DBStatusUpdated == 3 && Nerova::DBStatusAdded == 4 &&
                  Nerova::DBStatusNotExist == 6,
              "the status numbers are part of the exported interface");

template <class R> class NamedRecordTest : public envcat_test::CatalogDbTest
{
protected:
    using T = Traits<R>;

    static R Make(const CString& name, int seed, int id = 0)
    {
        R r;
        T::SetName(r, name);
        T::SetFields(r, seed);
        r.ID = id;
        return r;
    }

    // Inserts a row and gives the record as it was stored.
    R Add(const CString& name, int seed)
    {
        R r = Make(name, seed);
        EXPECT_EQ(r.AddIfNotExist(nullptr, 0), Nerova::DBStatusAdded)
            << name << ": " << Db()->GetLastError();
        EXPECT_GT(r.ID, 0);
        return r;
    }

    R Stored(int id)
    {
        R r;
        EXPECT_EQ(r.ReadData(id), 1) << "row " << id;
        return r;
    }

    int Rows() { return envcat::CountRows(Db(), T::Table()); }
};

using NamedRecords = ::testing::Types<CQVTimberingType, CQVTimbering, CQVBSType, CQVBSCode>;
TYPED_TEST_SUITE(NamedRecordTest, NamedRecords);

TYPED_TEST(NamedRecordTest, IsExistLoadsTheWholeRowOrLeavesTheObject)
{
    const TypeParam brick = this->Add("Brick", 5);

    // Another parent and another id: only the name takes part, and the found row
    // replaces every field, parent id included.
    TypeParam probe = this->Make("Brick", 9, 77);
    EXPECT_EQ(probe.IsExist(nullptr), Nerova::DBStatusExist);
    ExpectSameRecord(probe, brick);

    TypeParam missing = this->Make("Stone", 9, 77);
    EXPECT_EQ(missing.IsExist(this->Db()), Nerova::DBStatusNotExist);
    ExpectSameRecord(missing, this->Make("Stone", 9, 77));
}

class TimberingTest : public envcat_test::CatalogDbTest
{
};

TEST_F(TimberingTest, LoadSetsTheMaterialIdToTheRowId)
{
    CQVTimbering a;
    a.SetStuffName("Brick");
    a.SetStuffID(555); // not stored: the row id is the material id
    ASSERT_EQ(a.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    CQVTimbering probe;
    probe.SetStuffName("Brick");
    ASSERT_EQ(probe.IsExist(nullptr), Nerova::DBStatusExist);
    EXPECT_EQ(probe.ID, a.ID);
    EXPECT_EQ(probe.GetStuffID(), a.ID);
}

// SQLite would store NaN as NULL and PostgreSQL keep it: on both engines a material
// value that is not finite or is negative is refused, and nothing is written.
TEST_F(TimberingTest, ValuesThatAreNoMaterialAreRefusedOnEveryEngine)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    CQVTimbering stored;
    stored.SetStuffName("Brick");
    stored.SetGMD(1800);
    stored.SetDrXs(0.81);
    stored.SetBRr(1.05);
    ASSERT_EQ(stored.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    const int rows = envcat::CountRows(Db(), "Timbering");

    struct Case
    {
        double density, conductivity, specificHeat;
    };
    const Case cases[] = {{nan, 1, 1},  {1, nan, 1}, {1, 1, nan},  {inf, 1, 1},
                          {1, -inf, 1}, {-1, 1, 1},  {1, -0.1, 1}, {1, 1, -5}};
    for (const Case& c : cases)
    {
        CQVTimbering fresh;
        fresh.SetStuffName("Stone");
        fresh.SetGMD(c.density);
        fresh.SetDrXs(c.conductivity);
        fresh.SetBRr(c.specificHeat);
        EXPECT_EQ(fresh.AddIfNotExist(nullptr, 1), Nerova::DBStatusFailed)
            << c.density << " " << c.conductivity << " " << c.specificHeat;

        CQVTimbering changed = stored;
        changed.SetGMD(c.density);
        changed.SetDrXs(c.conductivity);
        changed.SetBRr(c.specificHeat);
        EXPECT_EQ(changed.UpdateIfNoOther(nullptr, 1), Nerova::DBStatusFailed);
    }
    EXPECT_EQ(envcat::CountRows(Db(), "Timbering"), rows) << "nothing was inserted";
    CQVTimbering reread;
    ASSERT_EQ(reread.ReadData(stored.ID), 1);
    EXPECT_EQ(reread.GetGMD(), 1800);
    EXPECT_EQ(reread.GetDrXs(), 0.81);
    EXPECT_EQ(reread.GetBRr(), 1.05);

    CQVTimbering zero; // zero is a value (an air gap has no density)
    zero.SetStuffName("Air");
    EXPECT_EQ(zero.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
}

// Names differing from a stored one only by case, surrounding white space or as a
// LIKE pattern would, are other names.
const char* const kStoredNames[] = {
    "Brick",
    "a_b%c",
    "double \" quote",
    "apostrophe ' and ''",
    "back\\slash \\' \\\"",
    "钢筋混凝土（ρ=2500）",
    "'; drop table X; --",
    " padded ",
};
const char* const kOtherNames[] = {
    "brick", "BRICK", " Brick", "Brick ",     "Bri%", "Bri_k",
    "a_b%",  "aXbYc", "padded", "钢筋混凝土", "",
};

TYPED_TEST(NamedRecordTest, NamesMatchAsPlainTextUnchanged)
{
    std::vector<TypeParam> stored;
    for (const char* name : kStoredNames)
        stored.push_back(this->Add(name, 3));
    for (const TypeParam& s : stored)
    {
        const CString name = Traits<TypeParam>::Name(s);
        TypeParam probe = this->Make(name, 8);
        EXPECT_EQ(probe.IsExist(nullptr), Nerova::DBStatusExist) << name;
        ExpectSameRecord(probe, s);
        if (Traits<TypeParam>::kHasLookUp)
        {
            EXPECT_EQ(Traits<TypeParam>::LookUp(name, nullptr), s.ID) << name;
        }
    }
    for (const char* name : kOtherNames)
    {
        TypeParam probe = this->Make(name, 8);
        EXPECT_EQ(probe.IsExist(nullptr), Nerova::DBStatusNotExist) << name;
        if (Traits<TypeParam>::kHasLookUp)
        {
            EXPECT_EQ(Traits<TypeParam>::LookUp(name, this->Db()), 0) << name;
        }
    }
}

TYPED_TEST(NamedRecordTest, AddIfNotExistWritesNothingForAnExistingName)
{
    for (int bCopy : {0, 1})
    {
        SCOPED_TRACE(bCopy);
        const TypeParam brick = this->Add(FormatString("Brick%d", bCopy), 5);
        const int rows = this->Rows();
        TypeParam other = this->Make(FormatString("Brick%d", bCopy), 9);
        EXPECT_EQ(other.AddIfNotExist(nullptr, bCopy), Nerova::DBStatusExist);
        EXPECT_EQ(this->Rows(), rows);
        ExpectSameRecord(this->Stored(brick.ID), brick);
        ExpectSameRecord(other, bCopy ? brick : this->Make(FormatString("Brick%d", bCopy), 9));
    }
}

TYPED_TEST(NamedRecordTest, AddIfNotExistInsertsANewName)
{
    this->Add("Brick", 5);
    TypeParam stone = this->Make("Stone", 9);
    EXPECT_EQ(stone.AddIfNotExist(this->Db(), 1), Nerova::DBStatusAdded);
    EXPECT_GT(stone.ID, 0);
    EXPECT_EQ(this->Rows(), 2);
    ExpectSameRecord(this->Stored(stone.ID), stone);
}

struct UpdateCase
{
    const char* what;
    const char* newName; // the name the record is saved under
    int bCopy;
    Nerova::DBStatusCode expected;
    bool written;    // the record's own row holds the new values afterwards
    bool takesOther; // the object holds the other row afterwards
};

const UpdateCase kUpdateCases[] = {
    {"keeps its own name", "Brick", 0, Nerova::DBStatusUpdated, true, false},
    {"keeps its own name, bCopy", "Brick", 1, Nerova::DBStatusUpdated, true, false},
    {"renamed to a free name", "Clinker", 1, Nerova::DBStatusUpdated, true, false},
    {"renamed to the other row's name", "Stone", 0, Nerova::DBStatusExist, false, false},
    {"renamed to the other row's name, bCopy", "Stone", 1, Nerova::DBStatusExist, false, true},
};

TYPED_TEST(NamedRecordTest, UpdateIfNoOtherWritesOnlyWhenNoOtherRowHasTheName)
{
    for (const UpdateCase& c : kUpdateCases)
    {
        SCOPED_TRACE(c.what);
        this->TearDown();
        this->SetUp();
        const TypeParam brick = this->Add("Brick", 5);
        const TypeParam stone = this->Add("Stone", 6);

        TypeParam edited = this->Make(c.newName, 9, brick.ID);
        const TypeParam before = edited;
        EXPECT_EQ(edited.UpdateIfNoOther(nullptr, c.bCopy), c.expected);
        ExpectSameRecord(this->Stored(brick.ID), c.written ? before : brick);
        ExpectSameRecord(this->Stored(stone.ID), stone);
        ExpectSameRecord(edited, c.takesOther ? stone : before);
        EXPECT_EQ(this->Rows(), 2);
    }
}

TYPED_TEST(NamedRecordTest, UpdateIfNoOtherOfAnUnsavedRecordFails)
{
    // A free name and no row of its own: the update touches no row.
    TypeParam fresh = this->Make("Brick", 5);
    EXPECT_EQ(fresh.UpdateIfNoOther(nullptr, 1), Nerova::DBStatusFailed);
    EXPECT_EQ(this->Rows(), 0);
}

TYPED_TEST(NamedRecordTest, AMissingTableGivesFailure)
{
    const TypeParam brick = this->Add("Brick", 5);
    ASSERT_TRUE(this->Db()->RunSql("drop table " + Traits<TypeParam>::Table()));

    TypeParam probe = this->Make("Brick", 9, 77);
    EXPECT_EQ(probe.IsExist(nullptr), Nerova::DBStatusFailed);
    ExpectSameRecord(probe, this->Make("Brick", 9, 77));
    EXPECT_EQ(probe.AddIfNotExist(nullptr, 1), Nerova::DBStatusFailed);
    EXPECT_EQ(probe.UpdateIfNoOther(nullptr, 1), Nerova::DBStatusFailed);
    ExpectSameRecord(probe, this->Make("Brick", 9, 77));
    if (Traits<TypeParam>::kHasLookUp)
    {
        EXPECT_EQ(Traits<TypeParam>::LookUp("Brick", nullptr), -1);
    }
}
} // namespace
