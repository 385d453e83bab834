#include "ProjectSheet.h"

#include "AtomicFile.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBoundary.h"
#include "CQVBoundingStructure.h"
#include "CQVCrXs.h"
#include "CQVDBGlobalSetting.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQVTimberingVapour.h"
#include "CatalogDocument.h"
#include "ConstructionEvaluation.h"
#include "EvaluationSheetFont.h"
#include "OfficeTables.h"
#include "ProjectBook.h"
#include "SectionFont.h"
#include "SectionLayout.h"
#include "SheetWriter.h"
#include "WallReason.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>

#ifndef ENVCAT_SOFTWARE_VERSION
#define ENVCAT_SOFTWARE_VERSION "?"
#endif

namespace envcat::drawing
{
namespace
{
constexpr double kPageW = 595.0, kPageH = 842.0, kMargin = 36.0;
constexpr double kTitleSize = 18.0, kHeadingSize = 10.0, kBodySize = 8.0, kTableSize = 7.2;
constexpr double kSmallSize = 6.5, kRow = 12.0;
constexpr const char* kSoftware = "envcat " ENVCAT_SOFTWARE_VERSION;

using interchange::InputError;

std::string Num(double v, int decimals)
{
    return FormatNumber(v, decimals);
}

// The construction a project element names; 0 when the catalog has none.
int ResolveConstruction(Tavrel::CADODatabase* db, const interchange::ProjectConstruction& c,
                        std::string& name)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::ResultSet rs;
    if (c.Id > 0)
    {
        if (!db->Query("select c.ID, d.Name, t.Name, c.Name from " + s->GetBSCodeTableName() +
                           " c left join " + s->GetBSTypeTableName() +
                           " t on t.ID = c.BSTId left join " + s->GetBSDaLeiTableName() +
                           " d on d.ID = t.BSDLId where c.ID = ?",
                       {c.Id}, rs))
            throw ProjectReadError("cannot read the construction table: " +
                                   std::string(db->GetLastError()));
    }
    else if (!db->Query("select c.ID, d.Name, t.Name, c.Name from " + s->GetBSCodeTableName() +
                            " c join " + s->GetBSTypeTableName() + " t on t.ID = c.BSTId join " +
                            s->GetBSDaLeiTableName() +
                            " d on d.ID = t.BSDLId where d.Name = ? and t.Name = ? and c.Name = ? "
                            "order by c.ID",
                        {c.Path[0], c.Path[1], c.Path[2]}, rs))
        throw ProjectReadError("cannot read the construction table: " +
                               std::string(db->GetLastError()));
    if (rs.Rows() == 0)
        return 0;
    int id = 0;
    std::string parts[3];
    for (int i = 0; i < 3; ++i)
        if (!std::holds_alternative<Tavrel::SqlNull>(rs.cells[1 + i]) &&
            !Tavrel::ToText(rs.cells[1 + i], parts[i]))
            throw ProjectReadError("a damaged construction row");
    if (!Tavrel::ToInt(rs.cells[0], id))
        throw ProjectReadError("a damaged construction row");
    name = parts[0] + " / " + parts[1] + " / " + parts[2];
    return id;
}

Verdict MoistureVerdict(const envcat::MoistureChecks& k)
{
    const Verdict surface = !k.Surface.Possible ? Verdict::Undecided
                            : k.Surface.Passes  ? Verdict::Passes
                                                : Verdict::Fails;
    const envcat::CondensationCheck& d = k.Condensation;
    Verdict inner = Verdict::Undecided;
    if (d.Possible && (d.Interfaces.empty() || d.Judged))
        inner = d.Passes ? Verdict::Passes : Verdict::Fails;
    if (surface == Verdict::Fails || inner == Verdict::Fails)
        return Verdict::Fails;
    if (surface == Verdict::Undecided || inner == Verdict::Undecided)
        return Verdict::Undecided;
    return Verdict::Passes;
}

// The limit verdict on K, or on Km = K + Σψ·l/A when the construction has bridges.
void JudgeWithBridges(const std::vector<ThermalBridge>& bridges, ProjectElementResult& r)
{
    r.UsesKm = !bridges.empty();
    if (!r.UsesKm)
    {
        r.Limit = JudgeLimit(r.Lookup, r.WinterK);
        return;
    }
    r.Km = AverageCoefficientOf(r.WinterK, bridges);
    if (r.Km.Valid)
    {
        r.Limit = JudgeLimit(r.Lookup, r.Km.Km, "Km");
        return;
    }
    r.Limit = LimitVerdict();
    r.Limit.Text = "平均传热系数 Km 无法计算（" + r.Km.Reason + "），无法判定";
}

// Whether the element gets the summer check, and the plane its radiation falls on: a
// roof (its kind holds 屋面) is horizontal, an east or west wall faces its orientation.
bool SummerPlane(const interchange::ProjectElement& e, SolarOrientation& orientation)
{
    if (e.Kind.find("屋面") != std::string::npos)
    {
        orientation = SolarOrientation::Horizontal;
        return true;
    }
    return (e.Orientation == "东" || e.Orientation == "西") &&
           OrientationFromChinese(e.Orientation, orientation);
}

// What a project's elements naming the same construction share: its figures, its checks
// at the project's winter conditions and its sheet, read and evaluated once.
struct EvaluatedConstruction
{
    std::string Damage;
    double WinterK = std::nan("");
    std::vector<ThermalBridge> Bridges;
    CQVSolarAbsorptance Absorptance;
    bool HasAbsorptance = false;
    CQVWallData Gb;
    envcat::MoistureChecks Checks;
    SheetInput Sheet;
};

void EvaluateConstruction(Tavrel::CADODatabase* db, const ProjectReport& report,
                          const std::string& date, int constructionId, const std::string& name,
                          EvaluatedConstruction& c)
{
    CQVBSDataAdmin admin;
    CQVBoundingStructure structure;
    long bscId = constructionId;
    if (!admin.GetBS(structure, bscId))
        throw ProjectReadError("cannot read the composition of construction " +
                               std::to_string(constructionId));
    if (structure.ID == 0)
        c.Damage = "构造没有构成记录";
    else if (!structure.GetDamage().empty())
        c.Damage = "构造的构成已损坏：" + std::string(UndefinedWallReason(constructionId));
    if (!c.Damage.empty())
        return;
    const CQVArray<CQVTimberingData> layers =
        BuildTimberingArray(structure, LayerIdentity::IdAndNameFirst);
    const CQVCrXs defaults;
    const SurfaceCoefficients surfaces{defaults.GetWHrXs(), defaults.GetDjWHrXs(),
                                       defaults.GetNHrXs()};
    CQVWallData& gb = c.Gb;
    CQVWallData iso;
    gb.Name = iso.Name = name.c_str();
    gb.BSCId = iso.BSCId = constructionId;
    FillAndCalculate(gb, layers, surfaces, Nerova::ThermalMethodGB50176);
    FillAndCalculate(iso, layers, surfaces, Nerova::ThermalMethodISO13786);
    std::map<int, CQVTimberingVapour> vapour;
    if (!CQVTimberingVapour::ReadByIds(MaterialIdsOfWall(gb), vapour, db))
        throw ProjectReadError("cannot read the vapour data of construction " +
                               std::to_string(constructionId));
    const std::vector<MoistureLayer> moistureLayers = MoistureLayersFromWall(gb, vapour);
    ElementBoundary boundary;
    if (!CQVBoundary::ReadForConstruction(constructionId, boundary, db))
        throw ProjectReadError("cannot read the boundary of construction " +
                               std::to_string(constructionId));
    c.WinterK = LimitK(gb, boundary);
    if (!CQVThermalBridge::Read(constructionId, c.Bridges, db) ||
        !CQVSolarAbsorptance::Read(constructionId, c.Absorptance, c.HasAbsorptance, db))
        throw ProjectReadError("cannot read the thermal bridges and absorptance of construction " +
                               std::to_string(constructionId));
    c.Checks = CheckMoisture(moistureLayers, surfaces, report.Conditions, boundary);
    if (report.HasLocation)
        RefuseChecksWithoutFigures(c.Checks, report.Location);
    std::string readError;
    c.Sheet = SheetFromWalls(gb, iso, moistureLayers, c.Checks, date, readError);
    if (!readError.empty())
        throw ProjectReadError(readError);
    SheetEnvelope& envelope = c.Sheet.Envelope;
    envelope.Bridges = c.Bridges;
    envelope.SummerKm = AverageCoefficientOf(gb.WallCharacter.CrXs, c.Bridges);
    envelope.WinterKm = AverageCoefficientOf(gb.DjCrXs, c.Bridges);
}

void Evaluate(const ProjectReport& report, const std::vector<EnvelopeLimit>& limits,
              const EvaluatedConstruction& c, ProjectElementResult& r)
{
    r.WinterK = c.WinterK;
    // The limit: the location's zone, the element's kind, the building's kind and
    // conditions (the element's own over them).
    LimitQuery query;
    query.ElementKind = r.Element.Kind;
    query.BuildingKind = report.BuildingKind;
    query.Conditions = report.BuildingConditions;
    for (const auto& [k, v] : r.Element.Conditions)
        query.Conditions[k] = v;
    if (report.HasLocation)
    {
        query.Zone = report.Location.Zone;
        r.Lookup = FindLimit(limits, query);
    }
    else
    {
        r.Lookup.Result = LimitLookup::Outcome::NoMatch;
        r.Lookup.Reason = "工程未选择地点，气候区不明";
    }
    SolarOrientation orientation = SolarOrientation::Horizontal;
    r.SummerApplies = SummerPlane(r.Element, orientation);
    if (!c.Damage.empty())
    {
        r.Damage = c.Damage;
        r.Limit = JudgeLimit(r.Lookup, r.WinterK);
        r.Moisture = Verdict::Undecided;
        r.MoistureText = "构造无法计算，不能验算";
        r.SummerText = r.MoistureText;
        return;
    }
    JudgeWithBridges(c.Bridges, r);
    r.Checks = c.Checks;
    r.MoistureApplies = r.Checks.Applies;
    r.Moisture = MoistureVerdict(r.Checks);
    r.MoistureText = MoistureSummaryLine(r.Checks);
    r.Sheet = c.Sheet;
    r.Sheet.Name = r.Element.Name + "：" + r.ConstructionName;
    if (!r.SummerApplies)
        return;
    SheetEnvelope& envelope = r.Sheet.Envelope;
    envelope.HasSummer = true;
    envelope.Room = report.Room;
    if (c.HasAbsorptance)
        envelope.AbsorptanceSource = c.Absorptance.Source;
    std::string missing = "工程未选择地点，没有夏季设计日";
    if (report.HasLocation)
        missing = SummerDayAtLocation(report.Location, orientation, envelope.Day);
    else
        envelope.Day.Orientation = OrientationCaption(orientation);
    if (missing.empty())
        envelope.Summer =
            CheckSummer(c.Gb, c.HasAbsorptance ? c.Absorptance.Absorptance : std::nan(""),
                        envelope.Day, envelope.Room);
    else
        envelope.Summer.Reason = missing;
    r.Summer = !envelope.Summer.Possible ? Verdict::Undecided
               : envelope.Summer.Passes  ? Verdict::Passes
                                         : Verdict::Fails;
    r.SummerText = SummerSummaryLine(envelope.Summer);
}

// Lays texts out page by page from the top down.
class PageWriter : public SheetWriter
{
public:
    explicit PageWriter(SheetLayout& page) : SheetWriter(page, 11.0, 1.4)
    {
        page.Width = kPageW;
        page.Height = kPageH;
    }
};

struct SummaryColumn
{
    const char* Title;
    double Width;
};
constexpr SummaryColumn kSummary[] = {{"序号", 22}, {"构件", 74}, {"朝向", 26}, {"构造", 98},
                                      {"K/Km", 42}, {"限值", 48}, {"依据", 85}, {"节能", 42},
                                      {"隔热", 42}, {"防潮", 42}};
constexpr std::size_t kFirstVerdictColumn = 7;

std::string ElementCaption(const ProjectElementResult& e)
{
    return e.Element.Name + "（" + e.Element.Kind +
           (e.Element.Orientation.empty() ? "" : "，" + e.Element.Orientation + "向") + "）";
}

std::string ConditionsText(const std::map<std::string, double>& conditions)
{
    std::string text;
    for (const auto& [k, v] : conditions)
        text += (text.empty() ? "" : "，") + ConditionCaption(k) + " " +
                Num(v, k == EnvelopeLimit::kStoreys ? 0 : 2);
    return text;
}

void SummaryHeader(PageWriter& w)
{
    w.Skip(4.0);
    w.Rule(kMargin, kPageW - kMargin);
    w.Skip(kRow);
    double x = kMargin;
    for (const SummaryColumn& c : kSummary)
    {
        w.Put(c.Title, x + 1.5, w.Y() - 3.0, kTableSize, true);
        x += c.Width;
    }
    w.Skip(1.0);
    w.Rule(kMargin, kPageW - kMargin);
}

void SummaryRow(PageWriter& w, std::size_t index, const ProjectElementResult& e)
{
    w.Skip(kRow);
    const bool found = e.Lookup.Result == LimitLookup::Outcome::Found;
    const std::string cells[] = {
        std::to_string(index + 1),
        e.Element.Name + "（" + e.Element.Kind + "）",
        e.Element.Orientation.empty() ? "-" : e.Element.Orientation,
        e.ConstructionName.substr(e.ConstructionName.rfind(" / ") == std::string::npos
                                      ? 0
                                      : e.ConstructionName.rfind(" / ") + 3),
        !e.UsesKm    ? (std::isfinite(e.WinterK) ? Num(e.WinterK, 3) : "-")
        : e.Km.Valid ? "Km " + Num(e.Km.Km, 3)
                     : std::string("Km -"),
        found ? std::string(e.Lookup.Limit.LimitKind == EnvelopeLimit::kRMin ? "R0≥" : "K≤") +
                    Num(e.Lookup.Limit.Limit, 2)
              : "-",
        found ? e.Lookup.Limit.Standard + "-" + e.Lookup.Limit.Edition + " " + e.Lookup.Limit.Clause
              : "-",
        VerdictText(e.Limit.Result),
        e.SummerApplies ? VerdictText(e.Summer) : "-",
        e.MoistureApplies ? VerdictText(e.Moisture) : "不适用"};
    double x = kMargin;
    for (std::size_t i = 0; i < std::size(kSummary); ++i)
    {
        const bool verdict = i >= kFirstVerdictColumn;
        const bool red = verdict && cells[i] != "满足" && cells[i] != "不适用" && cells[i] != "-";
        w.Put(FitText(cells[i], kTableSize, kSummary[i].Width - 3.0), x + 1.5, w.Y() - 3.0,
              kTableSize, false, red);
        x += kSummary[i].Width;
    }
    w.Skip(1.0);
    w.Rule(kMargin, kPageW - kMargin);
}

void Signatures(PageWriter& w, const interchange::ProjectHeader& h)
{
    const double y = kPageH - kMargin - 40.0;
    const std::pair<const char*, std::string> who[] = {
        {"计算", h.CalculatedBy}, {"校对", h.CheckedBy}, {"审核", h.ApprovedBy}};
    double x = kMargin;
    for (const auto& [role, name] : who)
    {
        w.Put(std::string(role) + "：" + name, x, y, kBodySize + 1.0);
        w.Put("签字：", x, y + 18.0, kBodySize);
        x += (kPageW - 2 * kMargin) / 3.0;
    }
}

// The location and the conditions the checks used.
void ClimateText(PageWriter& w, const ProjectReport& r)
{
    const envcat::MoistureConditions& m = r.Conditions;
    if (r.HasLocation)
    {
        const LocationClimate& l = r.Location;
        w.Paragraph("地点：" + l.Name + "，气候区 " + l.Zone + "；气候数据来源：" + l.Standard +
                        "-" + l.Edition + " " + l.SourceTable +
                        (l.Note.empty() ? "" : "（" + l.Note + "）"),
                    kBodySize);
        if (!r.LocationMissing.empty())
        {
            std::string missing;
            for (const std::string& s : r.LocationMissing)
                missing += (missing.empty() ? "" : "、") + s;
            w.Paragraph("该地点的气候数据缺少" + missing + "，需要它们的验算无法进行。", kBodySize,
                        false, true);
        }
    }
    else
        w.Paragraph(
            "地点：工程未选择地点，气候区不明，节能限值无法确定；防潮验算的室外条件取自设置 "
            "[Moisture]。",
            kBodySize, false, true);
    w.Paragraph("防潮验算条件：室内 " + Num(m.InsideC, 1) + "°C、" + Num(m.InsideRH, 0) +
                    "%；冬季室外计算温度 " + Num(m.OutsideDesignC, 1) + "°C；采暖期室外平均 " +
                    Num(m.OutsideMeanC, 1) + "°C、" + Num(m.OutsideMeanRH, 0) + "%，" +
                    Num(m.HeatingDays, 0) + " 天。",
                kBodySize);
}

// What the summer check of the roofs and east and west walls takes.
std::string SummerRoomText(const SummerRoom& room)
{
    std::string text = "隔热验算（GB 50176-2016 第6章）：屋面按水平面、东西外墙按其朝向取地点的夏季"
                       "设计日；房间为" +
                       std::string(room.Caption());
    if (room.Ventilation == SummerRoom::Kind::AirConditioned)
        text += "，室内空气温度 " + Num(room.RoomC, 1) + "°C，允许温升 " + Num(room.AllowanceK, 1) +
                " K（" + room.AllowanceSource + "）";
    else
        text += "，内表面最高温度不高于室外最高气温";
    return text + "。";
}

// The notes under the summary: everything that could not be judged, and why.
std::vector<std::string> SummaryNotes(const ProjectReport& r)
{
    std::vector<std::string> notes;
    for (std::size_t i = 0; i < r.Elements.size(); ++i)
    {
        const ProjectElementResult& e = r.Elements[i];
        const std::string at = std::to_string(i + 1) + " " + e.Element.Name + "：";
        if (!e.Damage.empty())
            notes.push_back(at + e.Damage);
        if (e.Limit.Result == Verdict::Undecided)
            notes.push_back(at + "节能 " + e.Limit.Text);
        if (e.SummerApplies && e.Summer == Verdict::Undecided && e.Damage.empty())
            notes.push_back(at + e.SummerText);
        if (e.MoistureApplies && e.Moisture == Verdict::Undecided && e.Damage.empty())
            notes.push_back(at + e.MoistureText);
    }
    return notes;
}

void Footer(SheetLayout& page, const ProjectReport& r, std::size_t number, std::size_t total)
{
    PageWriter w(page);
    const std::string left =
        r.Header.Project +
        (r.Header.DesignNumber.empty() ? "" : "　设计编号 " + r.Header.DesignNumber);
    w.Put(FitText(left, kSmallSize, 300.0), kMargin, 24.0, kSmallSize);
    const std::string pageText =
        "第 " + std::to_string(number) + " 页 共 " + std::to_string(total) + " 页";
    w.Put(pageText, kPageW - kMargin - TextWidth(pageText, kSmallSize), 24.0, kSmallSize);
    const std::string software = "计算软件：" + std::string(kSoftware);
    w.Put(software, kPageW - kMargin - TextWidth(software, kSmallSize), kPageH - 14.0, kSmallSize);
}

// The cover and the summary pages.
std::vector<SheetLayout> CoverPages(const ProjectReport& r)
{
    std::vector<SheetLayout> pages(1);
    auto w = std::make_unique<PageWriter>(pages.back());
    w->Skip(30.0);
    const std::string title = "围护结构热工计算书";
    w->Put(title, (kPageW - TextWidth(title, kTitleSize, true)) / 2.0, w->Y(), kTitleSize, true);
    w->Skip(12.0);
    const interchange::ProjectHeader& h = r.Header;
    const std::pair<const char*, std::string> rows[] = {{"工程名称", h.Project},
                                                        {"设计编号", h.DesignNumber},
                                                        {"建设单位", h.Client},
                                                        {"计算日期", h.Date}};
    for (const auto& [label, value] : rows)
        w->Paragraph(std::string(label) + "：" + (value.empty() ? "-" : value), kHeadingSize);
    w->Skip(6.0);
    ClimateText(*w, r);
    const std::string conditions = ConditionsText(r.BuildingConditions);
    w->Paragraph("建筑类别：" + r.BuildingKind + (conditions.empty() ? "" : "；" + conditions),
                 kBodySize);
    w->Paragraph("传热系数 K 为冬季值（内表面 αi " + Num(CQVCrXs().GetNHrXs(), 1) + "、外表面 αe " +
                     Num(CQVCrXs().GetDjWHrXs(), 1) +
                     " W/(m²·K)；两侧均为采暖房间的构件两侧均取 αi），按 GB 50176-2016 "
                     "第3.4节计算；限值取自本单位的限值表。",
                 kBodySize);
    if (std::any_of(r.Elements.begin(), r.Elements.end(),
                    [](const ProjectElementResult& e) { return e.UsesKm; }))
        w->Paragraph(std::string("有线性热桥的构件以平均传热系数 Km = K + Σψ·l/A（") +
                         kAverageCoefficientClause + "）与限值比较，汇总表中注“Km”。",
                     kBodySize);
    if (std::any_of(r.Elements.begin(), r.Elements.end(),
                    [](const ProjectElementResult& e) { return e.SummerApplies; }))
        w->Paragraph(SummerRoomText(r.Room), kBodySize);
    w->Skip(4.0);
    w->Paragraph("汇总表（K 单位 W/(m²·K)，R0 单位 m²·K/W）", kHeadingSize, true);
    SummaryHeader(*w);
    const double bottom = kPageH - kMargin - 70.0; // room for the verdict and signatures
    for (std::size_t i = 0; i < r.Elements.size(); ++i)
    {
        if (w->Y() + kRow > bottom)
        {
            pages.emplace_back();
            w = std::make_unique<PageWriter>(pages.back());
            w->Skip(10.0);
            w->Paragraph("汇总表（续）", kHeadingSize, true);
            SummaryHeader(*w);
        }
        SummaryRow(*w, i, r.Elements[i]);
    }
    w->Skip(4.0);
    const std::vector<std::string> notes = SummaryNotes(r);
    for (const std::string& note : notes)
    {
        if (w->Y() + 12.0 > bottom)
        {
            pages.emplace_back();
            w = std::make_unique<PageWriter>(pages.back());
            w->Skip(10.0);
            w->Paragraph("汇总表注（续）", kHeadingSize, true);
        }
        w->Paragraph("注：" + note, kSmallSize + 0.5, false, true);
    }
    w->Skip(4.0);
    w->Paragraph("结论：" + r.OverallText, kHeadingSize, true, r.Overall != Verdict::Passes);
    Signatures(*w, h);
    return pages;
}

// The page of an element whose construction gives no figures.
SheetLayout DamagedPage(const ProjectElementResult& e, std::size_t index)
{
    SheetLayout page;
    PageWriter w(page);
    w.Skip(kTitleSize);
    w.Put("围护结构热工计算书", kMargin, w.Y(), kTitleSize - 2.0, true);
    w.Skip(6.0);
    w.Paragraph("构件 " + std::to_string(index + 1) + "：" + ElementCaption(e), kHeadingSize + 1.0,
                true);
    w.Paragraph("构造：" + e.ConstructionName + "（编号 " + std::to_string(e.ConstructionId) + "）",
                kBodySize);
    w.Paragraph(e.Damage + "。该构件的" +
                    (e.SummerApplies ? "传热系数、节能限值判定、隔热验算和防潮验算"
                                     : "传热系数、节能限值判定和防潮验算") +
                    "均无法进行：无法判定。",
                kBodySize, true, true);
    return page;
}
} // namespace

ProjectReport BuildProjectReport(const interchange::ProjectDocument& project,
                                 Tavrel::CADODatabase* db, const std::string& today)
{
    ProjectReport report;
    report.Header = project.Header;
    if (report.Header.Date.empty())
        report.Header.Date = today;
    report.BuildingKind = project.BuildingKind;
    report.BuildingConditions = project.Conditions;
    if (project.Room.Conditioned)
    {
        report.Room.Ventilation = SummerRoom::Kind::AirConditioned;
        report.Room.RoomC = project.Room.TemperatureC;
        report.Room.AllowanceK = project.Room.AllowanceK;
        report.Room.AllowanceSource = project.Room.AllowanceSource;
    }
    std::string error;
    if (!ReadMoistureConditions(report.Conditions, error))
        throw ProjectReadError(error);
    if (!project.Location.empty())
    {
        std::vector<LocationClimate> locations;
        if (!ReadOfficeRows(db, LocationTable(), locations, error))
            throw ProjectReadError("cannot read the location table: " + error);
        for (const LocationClimate& l : locations)
            if (l.Name == project.Location)
            {
                report.Location = l;
                report.HasLocation = true;
            }
        if (!report.HasLocation)
            throw InputError({project.File, project.LocationLine}, "location",
                             "no location named '" + project.Location + "' in the location table");
        report.Conditions =
            ConditionsAtLocation(report.Conditions, report.Location, report.LocationMissing);
    }
    std::vector<EnvelopeLimit> limits;
    if (!ReadOfficeRows(db, LimitTable(), limits, error))
        throw ProjectReadError("cannot read the limit table: " + error);
    // Every construction is found before any is evaluated: a project naming one the
    // catalog does not hold is refused whole.
    for (const interchange::ProjectElement& e : project.Elements)
    {
        ProjectElementResult r;
        r.Element = e;
        r.ConstructionId = ResolveConstruction(db, e.Construction, r.ConstructionName);
        if (!r.ConstructionId)
            throw InputError({project.File, e.Construction.Line}, "construction",
                             e.Construction.Id > 0
                                 ? "no construction has id " + std::to_string(e.Construction.Id)
                                 : "no construction " + e.Construction.Path[0] + " / " +
                                       e.Construction.Path[1] + " / " + e.Construction.Path[2]);
        report.Elements.push_back(r);
    }
    // Elements naming the same construction share its reads and evaluation.
    std::map<int, EvaluatedConstruction> constructions;
    for (ProjectElementResult& r : report.Elements)
    {
        auto [it, added] = constructions.try_emplace(r.ConstructionId);
        if (added)
            EvaluateConstruction(db, report, report.Header.Date, r.ConstructionId,
                                 r.ConstructionName, it->second);
        Evaluate(report, limits, it->second, r);
    }

    std::string failed, undecided;
    for (std::size_t i = 0; i < report.Elements.size(); ++i)
    {
        const ProjectElementResult& e = report.Elements[i];
        const std::string n = std::to_string(i + 1);
        const bool moistureCounts = e.MoistureApplies;
        if (e.Limit.Result == Verdict::Fails || (moistureCounts && e.Moisture == Verdict::Fails) ||
            (e.SummerApplies && e.Summer == Verdict::Fails))
            failed += (failed.empty() ? "" : "、") + n;
        if (e.Limit.Result == Verdict::Undecided ||
            (moistureCounts && e.Moisture == Verdict::Undecided) ||
            (e.SummerApplies && e.Summer == Verdict::Undecided))
            undecided += (undecided.empty() ? "" : "、") + n;
    }
    report.AnyUndecided = !undecided.empty();
    if (!failed.empty())
    {
        report.Overall = Verdict::Fails;
        report.OverallText = "不满足（构件 " + failed + " 不满足" +
                             (undecided.empty() ? "" : "；构件 " + undecided + " 无法判定") + "）";
    }
    else if (!undecided.empty())
    {
        report.Overall = Verdict::Undecided;
        report.OverallText = "无法判定（构件 " + undecided + " 无法判定，见注）";
    }
    else
    {
        report.Overall = Verdict::Passes;
        const bool summer =
            std::any_of(report.Elements.begin(), report.Elements.end(),
                        [](const ProjectElementResult& e) { return e.SummerApplies; });
        report.OverallText =
            summer ? "全部构件满足节能限值、隔热和防潮要求" : "全部构件满足节能限值和防潮要求";
    }
    return report;
}

std::vector<SheetLayout> LayoutProject(const ProjectReport& report)
{
    std::vector<SheetLayout> pages = CoverPages(report);
    for (std::size_t i = 0; i < report.Elements.size(); ++i)
    {
        const ProjectElementResult& e = report.Elements[i];
        if (!e.Damage.empty())
        {
            pages.push_back(DamagedPage(e, i));
            continue;
        }
        SheetLayout page = LayoutSheet(e.Sheet);
        PageWriter w(page);
        const std::string element = "构件 " + std::to_string(i + 1) + "：" + ElementCaption(e);
        w.Put(FitText(element, kSmallSize, 220.0), kMargin + 260.0, 24.0, kSmallSize);
        const std::string limit =
            "节能：" + e.Limit.Text +
            (e.Lookup.Result == LimitLookup::Outcome::Found
                 ? "（" + LimitCaption(e.Lookup.Limit) + "，" + e.Lookup.Limit.Zone + " " +
                       e.Lookup.Limit.BuildingKind + "建筑" +
                       (e.Lookup.Limit.Condition.empty() ? "" : " " + BandCaption(e.Lookup.Limit)) +
                       "）"
                 : "");
        w.Put(FitText(limit, kBodySize, kPageW - 2 * kMargin), kMargin, kPageH - 24.0, kBodySize,
              true, e.Limit.Result != Verdict::Passes);
        pages.push_back(page);
    }
    for (std::size_t i = 0; i < pages.size(); ++i)
        Footer(pages[i], report, i + 1, pages.size());
    return pages;
}

namespace
{
// The pages as one PDF, the texts of all in one cut face; empty with the reason.
std::string RenderPages(const std::vector<SheetLayout>& pages, std::string& error)
{
    std::vector<std::string> texts;
    for (const SheetLayout& p : pages)
    {
        const std::vector<std::string> t = SheetPageTexts(p);
        texts.insert(texts.end(), t.begin(), t.end());
    }
    std::string bytes;
    if (!CheckTextsDrawable(texts, false, error))
        return bytes;
    cairo_font_face_t* face = CreateSheetFace(texts);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(
        [](void* closure, const unsigned char* data, unsigned int length)
        {
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes, kPageW, kPageH);
    cairo_t* cr = cairo_create(surface);
    for (const SheetLayout& p : pages)
    {
        PaintSheetPage(cr, face, p);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (face)
        cairo_font_face_destroy(face);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        bytes.clear();
        error = "cannot make the PDF";
    }
    return bytes;
}
} // namespace

std::string RenderProjectPdf(const ProjectReport& report, std::string& error)
{
    return RenderPages(LayoutProject(report), error);
}

bool WriteSheetOfWallWithLimit(const CQVWallData& wall, const LimitStatus& status,
                               const std::string& path, std::string& error)
{
    error.clear();
    if (!status.Chosen)
        return WriteSheetOfWall(wall, path, error);
    const SheetInput sheet =
        SheetOfWall(wall, status.HasLocation ? &status.Location : nullptr, error);
    if (!error.empty())
        return false;
    SheetLayout page = LayoutSheet(sheet);
    PageWriter w(page);
    if (status.HasLocation)
        w.Put(FitText("地点：" + status.Location.Name + "（" + status.Location.Zone + "，" +
                          status.Location.Standard + "-" + status.Location.Edition + " " +
                          status.Location.SourceTable + "）",
                      kSmallSize, kPageW - 2 * kMargin),
              kMargin, 24.0, kSmallSize);
    w.Put(FitText("节能：" + status.Line + "（" + status.Detail + "）", kBodySize,
                  kPageW - 2 * kMargin),
          kMargin, kPageH - 24.0, kBodySize, true, status.Result != Verdict::Passes);
    const std::string bytes = RenderPages({page}, error);
    return !bytes.empty() && Nerova::WriteFileAtomically(path, bytes, error);
}

bool WriteProjectSheet(const ProjectReport& report, const std::string& path, std::string& error)
{
    const std::string bytes = RenderProjectPdf(report, error);
    return !bytes.empty() && Nerova::WriteFileAtomically(path, bytes, error);
}
bool WriteProjectBook(Tavrel::CADODatabase* db, const std::string& projectFile,
                      const std::string& pdfPath, ProjectBookResult& result)
{
    result = ProjectBookResult();
    try
    {
        const interchange::ProjectDocument project = interchange::ReadProjectFile(projectFile);
        if (!db || !db->IsOpen())
        {
            result.error = "no catalog is open";
            return false;
        }
        ProjectReport report;
        {
            Tavrel::CADOReadSnapshot snapshot(db);
            report = BuildProjectReport(project, db, Today());
        }
        if (!WriteProjectSheet(report, pdfPath, result.error))
            return false;
        result.judgedWhole = !report.AnyUndecided;
        result.overall = report.OverallText;
        result.elements = static_cast<int>(report.Elements.size());
        return true;
    }
    catch (const std::exception& e)
    {
        result.error = e.what();
    }
    catch (...)
    {
        result.error = "the 计算书 could not be made";
    }
    return false;
}
} // namespace envcat::drawing
