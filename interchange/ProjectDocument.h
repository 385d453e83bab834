#pragma once
// A project document (docs/project.md): the header of the project's 计算书, its
// location, the kind and conditions of the building, and the envelope elements with
// the catalog constructions they use. Read from JSON with the line of every value, so
// that an error names FILE:LINE.

#include <limits>
#include <map>
#include <string>
#include <vector>

namespace envcat::interchange
{
constexpr const char* kProjectFormat = "envcat-project";
constexpr int kProjectVersion = 1;

struct ProjectHeader
{
    std::string Project;                             // 工程名称
    std::string DesignNumber;                        // 设计编号
    std::string Client;                              // 建设单位
    std::string CalculatedBy, CheckedBy, ApprovedBy; // 计算, 校对, 审核
    std::string Date;                                // as printed
};

// A construction of the catalog: by its ID, or by its category, type and name.
struct ProjectConstruction
{
    int Id = 0;
    std::vector<std::string> Path; // category, type, construction
    int Line = 0;
};

struct ProjectElement
{
    std::string Name;        // e.g. 南向外墙
    std::string Kind;        // as in the limits table: 外墙, 屋面, 架空楼板, 外门, …
    std::string Orientation; // 东 南 西 北 东南 东北 西南 西北 水平, or "" for none
    ProjectConstruction Construction;
    // The element's own condition values (a window-wall ratio per orientation), over the
    // building's.
    std::map<std::string, double> Conditions;
    int Line = 0;
};

// The rooms behind the roofs and east and west walls, for their summer heat-insulation
// check: naturally ventilated (the document's default), or air-conditioned at a room
// temperature with the allowance of the inner surface's temperature and where it comes
// from.
struct ProjectRoom
{
    bool Conditioned = false;
    double TemperatureC = std::numeric_limits<double>::quiet_NaN(); // °C
    double AllowanceK = std::numeric_limits<double>::quiet_NaN();   // K
    std::string AllowanceSource;
    bool Given = false; // the document has "room"
};

struct ProjectDocument
{
    std::string File;
    ProjectHeader Header;
    std::string Location; // a name of the location table; "" for none (settings)
    int LocationLine = 0;
    std::string BuildingKind; // 居住, 公共, …
    std::map<std::string, double> Conditions;
    ProjectRoom Room;
    std::vector<ProjectElement> Elements;
};

// The orientations an element may name.
const std::vector<std::string>& ProjectOrientations();

// Reads a project document. Throws InputError with FILE:LINE and the field on malformed
// JSON, an unknown key, a missing or wrong value; the catalog is not looked at here.
ProjectDocument ParseProject(const std::string& text, const std::string& file);

// Reads the file (UTF-8) and parses it, as ParseProject.
ProjectDocument ReadProjectFile(const std::string& path);
} // namespace envcat::interchange
