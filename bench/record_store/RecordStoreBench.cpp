// The record store against sqlite3's C API (the floor) on a SQLite file: a record
// read by id, and a 100-row select read column by column.
//
// The floor runs the same statements the natural way (prepare, bind, step, read,
// finalize per call) and, as a second figure, with one statement prepared once.

#include "ADORecordset.h"
#include "BenchCatalog.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "tagDBSTRUCT.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace
{
const char* kReadSql = "select * from Timbering where ID=?";
const char* kSelectSql = "select * from Timbering where ID>=? and ID<? order by ID";
constexpr int kRows = 1000;

struct Material : tagDBSTRUCT
{
    CString Name;
    int TTId = 0;
    double GMD = 0, DrXs = 0, BRr = 0;
    CString GetTableName() const override { return "Timbering"; }

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override
    {
        if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
            return 0;
        rs.ReadField("Name", Name);
        rs.ReadField("TTId", TTId);
        rs.ReadField("GMD", GMD);
        rs.ReadField("DrXs", DrXs);
        rs.ReadField("BRr", BRr);
        return 1;
    }
};

// One SQLite catalog file with kRows materials, made once per process.
const std::string& DatabasePath()
{
    static const std::string path = []
    {
        const std::string file = envcat::bench::ScratchDir() + "/catalog.db";
        CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
        if (!s->OpenDatabase(("sqlite:" + file).c_str()))
            std::abort();
        CString error;
        Tavrel::CADODatabase* db = s->GetLoadParamDatabase();
        if (!envcat::CreateSchema(db, error))
            std::abort();
        Tavrel::CADOTransaction tx(db);
        for (int i = 0; i < kRows; ++i)
            db->RunSql("insert into Timbering (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)",
                       {FormatString("材料 %d", i), i % 7, 1000.0 + i, 0.5, 0.92});
        tx.Commit();
        return file;
    }();
    return path;
}

void BM_ReadData_RecordStore(benchmark::State& state)
{
    DatabasePath();
    Material m;
    int id = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m.ReadData(1 + (id++ % kRows)));
        benchmark::DoNotOptimize(m.DrXs);
    }
}
BENCHMARK(BM_ReadData_RecordStore);

void ReadRow(sqlite3_stmt* st, Material& m)
{
    m.ID = sqlite3_column_int(st, 0);
    m.Name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    m.TTId = sqlite3_column_int(st, 2);
    m.GMD = sqlite3_column_double(st, 3);
    m.DrXs = sqlite3_column_double(st, 4);
    m.BRr = sqlite3_column_double(st, 5);
}

sqlite3* OpenFloor()
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::abort();
    return db;
}

void BM_ReadData_Sqlite3(benchmark::State& state)
{
    sqlite3* db = OpenFloor();
    Material m;
    int id = 0;
    for (auto _ : state)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kReadSql, -1, &st, nullptr);
        sqlite3_bind_int(st, 1, 1 + (id++ % kRows));
        if (sqlite3_step(st) == SQLITE_ROW)
            ReadRow(st, m);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(m.DrXs);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_ReadData_Sqlite3);

void BM_ReadData_Sqlite3Prepared(benchmark::State& state)
{
    sqlite3* db = OpenFloor();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kReadSql, -1, &st, nullptr);
    Material m;
    int id = 0;
    for (auto _ : state)
    {
        sqlite3_bind_int(st, 1, 1 + (id++ % kRows));
        if (sqlite3_step(st) == SQLITE_ROW)
            ReadRow(st, m);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(m.DrXs);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_ReadData_Sqlite3Prepared);

void BM_Select100_RecordStore(benchmark::State& state)
{
    DatabasePath();
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    Material m;
    int start = 0;
    for (auto _ : state)
    {
        const int from = 1 + (start++ % (kRows - 100));
        Tavrel::CADORecordset rs(db);
        rs.OpenSql(kSelectSql, {from, from + 100});
        for (bool more = !rs.IsEOF(); more; more = rs.NextRow())
        {
            rs.ReadField("ID", m.ID);
            rs.ReadField("Name", m.Name);
            rs.ReadField("TTId", m.TTId);
            rs.ReadField("GMD", m.GMD);
            rs.ReadField("DrXs", m.DrXs);
            rs.ReadField("BRr", m.BRr);
        }
        benchmark::DoNotOptimize(m.DrXs);
    }
}
BENCHMARK(BM_Select100_RecordStore);

void BM_Select100_Sqlite3(benchmark::State& state)
{
    sqlite3* db = OpenFloor();
    Material m;
    int start = 0;
    for (auto _ : state)
    {
        const int from = 1 + (start++ % (kRows - 100));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSelectSql, -1, &st, nullptr);
        sqlite3_bind_int(st, 1, from);
        sqlite3_bind_int(st, 2, from + 100);
        while (sqlite3_step(st) == SQLITE_ROW)
            ReadRow(st, m);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(m.DrXs);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_Select100_Sqlite3);

void BM_Select100_Sqlite3Prepared(benchmark::State& state)
{
    sqlite3* db = OpenFloor();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSelectSql, -1, &st, nullptr);
    Material m;
    int start = 0;
    for (auto _ : state)
    {
        const int from = 1 + (start++ % (kRows - 100));
        sqlite3_bind_int(st, 1, from);
        sqlite3_bind_int(st, 2, from + 100);
        while (sqlite3_step(st) == SQLITE_ROW)
            ReadRow(st, m);
        sqlite3_reset(st);
        benchmark::DoNotOptimize(m.DrXs);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_Select100_Sqlite3Prepared);
} // namespace
