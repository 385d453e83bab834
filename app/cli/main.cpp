// envcat: set up, inspect and script the catalog database without a window.

#include "CQVDBGlobalSetting.h"
#include "CliCommon.h"
#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace
{
// A write that failed in a command that prints as it reads, told on stderr already.
bool g_outputFailureShown = false;

const cli::Command kCommands[] = {
    {"init", "create the catalog database and load the starter catalog",
     "usage: envcat init [--db URI] [--force] [--roles [PREFIX]]\n"
     "  Creates the catalog tables and loads the starter catalog in one transaction.\n"
     "  A catalog that already has rows is left alone unless --force, which replaces\n"
     "  its contents with the starter catalog. --roles (PostgreSQL) also creates the\n"
     "  roles PREFIXread and PREFIXedit (see envcat upgrade).\n",
     RunInit},
    {"info", "print the database, its schema version, tables and row counts",
     "usage: envcat info [--db URI] [--json] [--check]\n"
     "  The schema version (and the one this envcat writes), the catalog tables with\n"
     "  their row counts, which of our own tables exist, the sources kept and whether\n"
     "  envcat upgrade would add to the catalog. --check first checks that the whole\n"
     "  catalog can be read (SQLite: pragma integrity_check; PostgreSQL: every row of\n"
     "  every table is read) and exits 1 on a damaged catalog.\n",
     RunInfo},
    {"list", "print the construction tree (evaluated) and the material tree",
     "usage: envcat list [--db URI] [--constructions | --materials] [--json]\n"
     "  Constructions are evaluated with the default surface coefficients\n"
     "  (outer summer 19.0, outer winter 23.0, inner 8.7 W/(m2.K)).\n",
     RunList},
    {"evaluate", "evaluate a construction (layers as JSON) thermally",
     "usage: envcat evaluate [FILE|-] [--outer-summer X] [--outer-winter X] [--inner X]\n"
     "                       [--method GB50176|ISO13786] [--json]\n"
     "       envcat evaluate --id N | --name NAME [--db URI] [same options]\n"
     "  FILE (or stdin) holds {\"layers\":[{\"thickness\":mm,\"factor\":a,\"density\":kg/m3,\n"
     "  \"conductivity\":W/(m.K),\"specific_heat\":kJ/(kg.K)}, ...]}, outer face first.\n"
     "  --id/--name evaluate a construction of the catalog. FILE may add \"bridges\" and\n"
     "  \"absorptance\" as envcat envelope takes them; with thermal bridges the average\n"
     "  coefficients Km = K + sum of psi*l/A follow (GB 50176-2016 3.4, Appendix C).\n",
     RunEvaluate},
    {"search", "find constructions whose summer U lies between two bounds",
     "usage: envcat search --min A --max B [--kind NAME | --all] [--outer-summer X]\n"
     "                     [--inner Y] [--db URI] [--json]\n"
     "  NAME is one of 外墙 内墙 屋面 楼板 门 窗 (the category at that position);\n"
     "  both bounds are inclusive; equal bounds match within 0.001.\n",
     RunSearch},
    {"draw", "draw a construction's section with its winter temperature profile",
     "usage: envcat draw --id N | --name NAME | [FILE|-] [-o OUT.svg|OUT.png|OUT.pdf]\n"
     "                   [--width PX] [--outer-summer X] [--outer-winter X] [--inner X]\n"
     "                   [--method GB50176|ISO13786] [--db URI]\n"
     "  Draws the layers to scale (outer face left), each with its material's hatch, name\n"
     "  and thickness, the steady temperature profile at the winter design temperatures\n"
     "  (settings [Drawing] InsideTemperature, default 18, OutsideTemperature, default\n"
     "  -10) and the results. FILE is as for evaluate; a layer may add \"material\" and\n"
     "  \"type\" (material type) texts. Without -o the SVG goes to stdout. --width is in\n"
     "  pixels (PDF: points), default 800.\n",
     RunDraw},
    {"export", "write the catalog as JSON (lossless), CSV or EnergyPlus IDF",
     "usage: envcat export [-o FILE|DIR] [--format json|csv|idf] [--category NAME] [--db URI]\n"
     "                     [--idf-version X.Y]\n"
     "  Writes the whole catalog, or one category with the materials it uses. The format\n"
     "  comes from --format, else from FILE's extension (.json, .idf; a folder is CSV),\n"
     "  else JSON. Without -o the text goes to stdout; CSV needs -o DIR and writes\n"
     "  DIR/materials.csv and DIR/constructions.csv (UTF-8 with BOM). --idf-version\n"
     "  starts an IDF file with a Version object, for a standalone EnergyPlus input.\n",
     RunExport},
    {"import", "merge catalog files (JSON, CSV, IDF) into the catalog",
     "usage: envcat import FILE... [--dry-run] [--replace] [--category NAME --type NAME]\n"
     "                     [--material-type NAME] [--db URI]\n"
     "  Adds what is new; an entry with the same names and other values is a conflict,\n"
     "  kept as the catalog has it and listed, unless --replace. --dry-run lists what\n"
     "  would be added, replaced and refused and changes nothing. The whole import is\n"
     "  one transaction. FILE is .json, .csv (UTF-8 or GB 18030; a folder stands for its\n"
     "  materials.csv and constructions.csv) or .idf, whose constructions go into the\n"
     "  category and type --category and --type name (made when missing) and whose\n"
     "  materials, all of them, into the material type --material-type (default\n"
     "  EnergyPlus).\n",
     RunImport},
    {"check", "check a construction for inner-surface and internal condensation",
     "usage: envcat check --id N | --name NAME | [FILE|-] [--outer-winter X] [--inner X]\n"
     "                    [--boundary exterior|interior|unheated [--temperature C]]\n"
     "                    [--summer FILE | --orientation O] [room options]\n"
     "                    [--absorptance X] [--location NAME] [--db URI] [--json]\n"
     "  The inner surface temperature at the winter design conditions against the dew\n"
     "  point of the room air, and the heating-period vapour diffusion through the layers,\n"
     "  judged by GB 50176-2016 7.1.4-7.1.6 at the condensation-calculation interface\n"
     "  (the outer face of the insulation where a dense layer lies outside it): its rate,\n"
     "  the insulation's moisture gain against its allowance and the vapour resistance\n"
     "  needed inside it; Glaser's planes follow as detail. The boundary (envcat\n"
     "  boundary; --boundary overrides it, a FILE is exterior) decides: interior (heated\n"
     "  rooms on both sides) makes no check, unheated puts C in place of both outdoor\n"
     "  temperatures. Conditions: settings [Moisture] InsideTemperature (18),\n"
     "  InsideHumidity (60), OutsideTemperature (-10), HeatingOutsideTemperature (-1.6),\n"
     "  HeatingOutsideHumidity (50), HeatingDays (125), or the winter figures of\n"
     "  --location NAME (envcat location). In FILE a layer may add\n"
     "  \"vapour_permeability\" (g/(m.h.Pa)) or, for a thin sheet (felt, film), its\n"
     "  \"vapour_resistance\" H (m2.h.Pa/g), and \"max_gain\" (%). Exit 1 when a check\n"
     "  cannot be made or judged (missing data), with the reason.\n"
     "  --summer FILE adds the summer heat-insulation check (GB 50176-2016 chapter 6) of a\n"
     "  roof or east/west wall: the design day of FILE (docs/summer-and-bridges.md), the\n"
     "  room --room natural|conditioned [--room-temperature C --allowance K\n"
     "  [--allowance-source TEXT]] (overriding FILE's), the construction's absorptance\n"
     "  (envcat envelope; --absorptance X overrides it; a FILE may give \"absorptance\").\n"
     "  --orientation h|n|ne|e|se|s|sw|w|nw (h for a roof) with --location NAME takes the\n"
     "  day from the location's row instead: the air's maximum, mean and the hour of its\n"
     "  maximum, the orientation's radiation likewise; a figure the row lacks makes the\n"
     "  check not possible, naming it (exit 1). --summer FILE wins over the location.\n",
     RunCheck},
    {"sheet", "write a construction's evaluation sheet (A4 PDF)",
     "usage: envcat sheet --id N | --name NAME | [FILE|-] -o OUT.pdf [--outer-summer X]\n"
     "                    [--outer-winter X] [--inner X] [--db URI]\n"
     "                    [--boundary exterior|interior|unheated [--temperature C]]\n"
     "                    [--location NAME] [--summer FILE | --orientation O]\n"
     "                    [room options] [--absorptance X]\n"
     "  One A4 page: title and date, the layer table (material, thickness, conductivity,\n"
     "  correction factor, corrected conductivity, density, specific heat, R, S, D,\n"
     "  vapour permeability or a thin sheet's resistance H), the results by GB 50176 and\n"
     "  ISO 13786 side by side, both moisture checks with their inputs (as envcat check)\n"
     "  and the section drawing with its temperature and vapour bands. Exit 1 when a result or "
     "check could not be\n"
     "  made (the sheet says so where it would stand). The summer check and its options\n"
     "  as for envcat check; the thermal bridges give Km.\n",
     RunSheet},
    {"upgrade", "add the tables of our own an older catalog lacks (vapour, history, ...)",
     "usage: envcat upgrade [--db URI] [--roles [PREFIX]]\n"
     "  Adds the tables a catalog made by an older version lacks (the vapour data, the\n"
     "  history, the sources of materials and constructions, the boundaries of\n"
     "  elements; the vapour table's column for the resistance of thin sheets; the\n"
     "  constructions' absorptance and thermal bridges; the office's locations and\n"
     "  limits) and records the schema version; the rows stay as they are. Materials\n"
     "  and constructions of the starter catalog that are unchanged (same names and\n"
     "  values) get the sources and vapour data they lack, its categories and types\n"
     "  (same names) their boundaries; the count is printed. On PostgreSQL every role that "
     "may read or\n"
     "  edit the materials gets the same rights on the added tables, in the same\n"
     "  transaction. --roles (PostgreSQL) creates the roles PREFIXread (may read) and\n"
     "  PREFIXedit (may also edit) and grants them their rights on this catalog. PREFIX\n"
     "  is lower-case letters, digits and _; without it the roles are envcat_read and\n"
     "  envcat_edit, which every catalog on the server that uses them shares.\n",
     RunUpgrade},
    {"history", "list who changed what in the catalog, and when",
     "usage: envcat history [--construction ID | --material ID] [--since DATE] [--db URI]\n"
     "                      [--json]\n"
     "  Oldest first. DATE is YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS], UTC. A construction's\n"
     "  history holds its name row and its composition.\n",
     RunHistory},
    {"backup", "copy a SQLite catalog consistently while it is in use",
     "usage: envcat backup -o FILE [--db URI]\n"
     "  Copies the catalog with SQLite's online backup: the copy is the catalog as one\n"
     "  moment left it, while others read and write (a file copied with cp during a\n"
     "  write is damaged). The copy is written beside FILE and renamed over it when\n"
     "  complete. A PostgreSQL catalog is refused: back it up with pg_dump (and the\n"
     "  roles and logins with pg_dumpall --globals-only).\n",
     RunBackup},
    {"copy", "copy the whole catalog into an empty one, keeping every id",
     "usage: envcat copy --to URI [--db URI]\n"
     "  Copies every row of the catalog (--db, else the settings' catalog) into the\n"
     "  empty catalog at URI, on either engine, with the same ids, the whole history,\n"
     "  the sources and the vapour data, in one transaction; a catalog there is made\n"
     "  when missing. Refused into a catalog that has rows and from one that envcat\n"
     "  upgrade has not brought up to this version. On PostgreSQL the next ids follow\n"
     "  the copied ones. Export and import keep names and values but not ids or history.\n",
     RunCopy},
    {"restore", "write back what one change of the history replaced",
     "usage: envcat restore HISTORY-ID [--cascade] [--db URI]\n"
     "  Restores every row of the change the entry belongs to, as a new change, in one\n"
     "  transaction; refused when a row has changed since, or when rows that stay\n"
     "  would point at a row it removes (they are named). --cascade removes those\n"
     "  rows too, in the same change.\n",
     RunRestore},
    {"boundary", "list or set what lies outside the elements of a category or type",
     "usage: envcat boundary [list] [--json] [--db URI]\n"
     "       envcat boundary set exterior|interior|unheated --category NAME [--type NAME]\n"
     "                       [--temperature C] [--db URI]\n"
     "       envcat boundary clear --category NAME [--type NAME] [--db URI]\n"
     "  exterior: the outdoor air; interior: a heated room (no moisture checks);\n"
     "  unheated: an unheated space or the ground at C °C (-60..60), which the checks\n"
     "  take in place of the outdoor temperatures. A type without its own boundary takes\n"
     "  its category's; clear removes the type's own (or makes the category exterior).\n",
     RunBoundary},
    {"envelope", "show or set a construction's solar absorptance and thermal bridges",
     "usage: envcat envelope [show] --id N | --name NAME [--json] [--db URI]\n"
     "       envcat envelope set --id N | --name NAME [--absorptance X [--source TEXT]]\n"
     "                       [--bridges FILE|-] [--db URI]\n"
     "       envcat envelope clear [absorptance] [bridges] --id N | --name NAME [--db URI]\n"
     "  absorptance: the outer surface's solar absorptance rho_s (0..1) with its source,\n"
     "  for the summer check. bridges: a JSON list [{\"kind\": \"...\", \"psi\": W/(m.K),\n"
     "  \"length_per_area\": m/m2, \"source\": \"...\"}, ...] that replaces the\n"
     "  construction's bridges; evaluate, the browser and the sheet then give Km = K + sum of\n"
     "  psi*l/A (GB 50176-2016 3.4, Appendix C). A length must be > 0; a negative psi needs\n"
     "  its source. clear without a word removes both.\n",
     RunEnvelope},
    {"location", "the office's climate data per location: list, show, set, remove, import, export",
     "usage: envcat location [list] [--json] [--db URI]\n"
     "       envcat location show NAME [--json] [--db URI]\n"
     "       envcat location set NAME [--zone Z] [--FIELD VALUE]... [--db URI]\n"
     "       envcat location remove NAME [--db URI]\n"
     "       envcat location import FILE.json|FILE.csv [--replace] [--dry-run] [--db URI]\n"
     "       envcat location export [-o FILE.json|FILE.csv] [--format json|csv] [--db URI]\n"
     "  One row per city: zone (严寒A/B/C, 寒冷A/B, 夏热冬冷A/B, 夏热冬暖A/B, 温和A/B), the\n"
     "  winter figures (--winter-design-c, --heating-mean-c, --heating-rh, --heating-days),\n"
     "  the summer design day (--summer-max-c, --summer-mean-c, --summer-amplitude-k,\n"
     "  --summer-max-hour, and --solar-max-O, --solar-mean-O in W/m2 and\n"
     "  --solar-max-hour-O for O = h n ne e se s sw w nw) and the\n"
     "  source (--standard, --edition, --source-table, --note; the first three required).\n"
     "  A number given as none is not given. set changes only the fields named; import\n"
     "  adds new names and refuses a name with other figures unless --replace.\n",
     RunLocation},
    {"limit",
     "the office's envelope limits (K max, R min): list, show, set, remove, import, export",
     "usage: envcat limit [list] [--json] [--db URI]\n"
     "       envcat limit show ID [--json] [--db URI]\n"
     "       envcat limit set [ID] [--FIELD VALUE]... [--db URI]\n"
     "       envcat limit remove ID [--db URI]\n"
     "       envcat limit import FILE.json|FILE.csv [--replace] [--dry-run] [--db URI]\n"
     "       envcat limit export [-o FILE.json|FILE.csv] [--format json|csv] [--db URI]\n"
     "  Fields: --standard, --edition, --clause (where the limit is printed), --zone,\n"
     "  --element-kind (外墙, 屋面, 架空楼板, 外门, ...), --building-kind (居住, 公共, ...),\n"
     "  --condition shape_factor|storeys|window_wall_ratio with --condition-above A and/or\n"
     "  --condition-up-to B (the band A < value <= B), --limit-kind k_max|r_min,\n"
     "  --limit-value X, --note. set without ID adds a row, with ID changes that row.\n",
     RunLimit},
    {"project", "check a project's envelope and write its 计算书 (A4 PDF)",
     "usage: envcat project check FILE [--json] [--db URI]\n"
     "       envcat project sheet FILE -o OUT.pdf [--db URI]\n"
     "  FILE is a project document (docs/project.md): header, location, building kind and\n"
     "  conditions, and the elements with their constructions (catalog id or path). check\n"
     "  prints each element's K (Km = K + sum psi*l/A where its construction has thermal\n"
     "  bridges) against the limit that applies, the summer heat-insulation verdict of\n"
     "  roofs and east/west walls (the location's summer day, the document's \"room\") and\n"
     "  the moisture verdict;\n"
     "  sheet writes the whole 计算书: cover with the summary, one page per element,\n"
     "  page numbers and the signature block. A project naming a construction or location\n"
     "  the catalog does not hold, or a malformed one, is refused with FILE:LINE (exit 1,\n"
     "  nothing written). Exit 1 also when an element cannot be judged (the pages say why).\n",
     RunProject},
};

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: envcat [--config FILE] COMMAND [OPTIONS]\n\ncommands:\n");
    for (const auto& c : kCommands)
        std::fprintf(out, "  %-10s %s\n", c.name, c.summary);
    std::fprintf(out,
                 "\nWithout --db the database is the one the settings file names "
                 "(default %s).\nenvcat COMMAND --help shows a command's options.\n",
                 CQVDBGlobalSetting::DefaultDatabaseUri().c_str());
}
} // namespace

namespace
{
// Runs the command line; the exit code.
int Run(std::vector<std::string> args)
{
    // A settings file given before the command word applies to every command.
    while (!args.empty() && (args[0] == "--config" || args[0].rfind("--config=", 0) == 0))
    {
        std::string path;
        if (args[0] == "--config")
        {
            if (args.size() < 2)
            {
                std::fprintf(stderr, "envcat: option --config needs a value\n");
                return 2;
            }
            path = args[1];
            args.erase(args.begin(), args.begin() + 2);
        }
        else
        {
            path = args[0].substr(9);
            args.erase(args.begin());
        }
        // An empty value (an unset variable) or a mistyped path never means the
        // default settings.
        std::error_code ec;
        if (path.find_first_not_of(" \t") == std::string::npos)
        {
            std::fprintf(stderr, "envcat: option --config needs a value, got an empty one\n");
            return 2;
        }
        if (!std::filesystem::is_regular_file(Nerova::sys::PathOf(path), ec))
        {
            std::fprintf(stderr, "envcat: settings file %s: %s\n", cli::Printable(path).c_str(),
                         std::filesystem::exists(Nerova::sys::PathOf(path), ec)
                             ? "not a regular file"
                             : "no such file");
            return 2;
        }
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        settings->SetIniPath(path);
        if (!settings->GetLastError().IsEmpty())
        {
            std::fprintf(stderr, "envcat: %s\n", settings->GetLastError().c_str());
            return 2;
        }
    }
    if (args.empty())
    {
        std::fprintf(stderr, "envcat: no command given (try envcat --help)\n");
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        PrintUsage(stdout);
        return 0;
    }
    for (const auto& c : kCommands)
    {
        if (args[0] != c.name)
            continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        for (const auto& a : rest)
        {
            if (a == "--help" || a == "-h")
            {
                std::fputs(c.usage, stdout);
                return 0;
            }
        }
        // A number setting that is no number stops every command, also those that read
        // no catalog: a default taken in silence would show other values.
        const CString badSetting = CQVDBGlobalSetting::GetGlobalSetting()->CheckNumberSettings();
        if (!badSetting.IsEmpty())
        {
            std::fprintf(stderr, "envcat %s: %s\n", c.name,
                         cli::Printable(cli::OneLine(badSetting)).c_str());
            return 1;
        }
        try
        {
            return c.run(rest);
        }
        catch (const cli::OutputFailed& e)
        {
            std::fprintf(stderr, "envcat: cannot write the output: %s\n", e.what());
            g_outputFailureShown = true;
            return 1;
        }
        catch (const std::bad_alloc&)
        {
            // Nothing more is allocated here: the message is a fixed text.
            std::fputs("envcat: out of memory\n", stderr);
            return 1;
        }
        catch (const cli::Error& e)
        {
            std::fprintf(stderr, "envcat %s: %s\n", c.name,
                         cli::Printable(cli::OneLine(e.what())).c_str());
            return e.Code();
        }
        catch (const std::exception& e)
        {
            std::fprintf(stderr, "envcat %s: %s\n", c.name,
                         cli::Printable(cli::OneLine(e.what())).c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "envcat: unknown command '%s' (try envcat --help)\n",
                 cli::Printable(args[0]).c_str());
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    Nerova::sys::UseConsoleText();
    int code = Run(Nerova::sys::ProgramArguments(argc, argv));
    // Output that did not reach its file (a full disk, a closed pipe) is a failure.
    std::cout.flush();
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    if ((!flushed || std::ferror(stdout) || !std::cout) && !g_outputFailureShown)
    {
        const int err = errno;
        std::fprintf(stderr, "envcat: cannot write the output: %s\n",
                     err ? std::strerror(err) : "write error");
        code = code == 0 ? 1 : code;
    }
    return code;
}
