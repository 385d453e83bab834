#include "InterchangeMenu.h"

#include "CQVDBGlobalSetting.h"
#include "DynamicLibrary.h"
#include "InterchangeReason.h"
#include "InterchangeSymbols.h"
#include "ProjectBookSymbols.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "SystemCalls.h"

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace envcat::host
{
namespace
{
namespace S = envcat::interchange::Symbols;
using namespace envcat::interchange;

struct Functions
{
    S::ExportCatalogFileFn exportFile = nullptr;
    S::ImportCatalogFilesFn importFiles = nullptr;
    envcat::drawing::Symbols::WriteProjectBookFn writeBook = nullptr;
};

// The library is already loaded: RTLD_NOLOAD only takes another reference to it.
Functions Resolve(const std::string& libraryPath)
{
    Functions f;
    void* handle = OpenLoadedLibrary(libraryPath);
    if (!handle)
        return f;
    f.exportFile =
        reinterpret_cast<S::ExportCatalogFileFn>(FindSymbol(handle, S::kExportCatalogFile));
    f.importFiles =
        reinterpret_cast<S::ImportCatalogFilesFn>(FindSymbol(handle, S::kImportCatalogFiles));
    f.writeBook = reinterpret_cast<envcat::drawing::Symbols::WriteProjectBookFn>(
        FindSymbol(handle, envcat::drawing::Symbols::kWriteProjectBook));
    CloseLibrary(handle); // the host's own reference keeps it loaded
    return f;
}

// A progress dialog that appears only once the work has taken half a second.
class Progress
{
public:
    Progress(wxWindow* parent, const char* title) : m_parent(parent), m_title(title) {}

    void operator()(long long done, long long total)
    {
        if (total <= 0)
            return;
        if (!m_dialog)
        {
            if (std::chrono::steady_clock::now() - m_start < std::chrono::milliseconds(500))
                return;
            m_dialog = std::make_unique<wxProgressDialog>(
                Nerova::ToWx(m_title), Nerova::ToWx("正在处理目录…"), 1000, m_parent,
                wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
        }
        m_dialog->Update(static_cast<int>(done * 1000 / total),
                         Nerova::ToWx(FormatString("已写入 %lld / %lld 行", done, total)));
    }

private:
    wxWindow* m_parent;
    const char* m_title;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::unique_ptr<wxProgressDialog> m_dialog;
};

const char* KindText(MergeEntry::Kind kind)
{
    switch (kind)
    {
    case MergeEntry::Kind::MaterialType:
        return "材质类型";
    case MergeEntry::Kind::Material:
        return "材质";
    case MergeEntry::Kind::Category:
        return "大类";
    case MergeEntry::Kind::Type:
        return "类型";
    case MergeEntry::Kind::Construction:
        return "围护结构";
    }
    return "";
}

// The report in a few lines: the counts, then the first refused entries by name.
CString Summary(const MergeReport& report, bool dryRun)
{
    CString text = FormatString(
        dryRun ? "将添加 %zu 项，替换 %zu 项，拒绝 %zu 项（冲突），%lld 项不变。"
               : "已添加 %zu 项，已替换 %zu 项，已拒绝 %zu 项（冲突），"
                 "%lld 项不变。",
        report.added.size(), report.replaced.size(), report.refused.size(), report.unchanged);
    const size_t shown = std::min<size_t>(report.refused.size(), 10);
    if (shown)
        text += dryRun ? "\n\n冲突项（保留目录中原有的）：" : "\n\n拒绝的项（保留目录中原有的）：";
    for (size_t i = 0; i < shown; ++i)
        text += FormatString("\n%s %s", KindText(report.refused[i].kind),
                             report.refused[i].name.c_str());
    if (report.refused.size() > shown)
        text += FormatString("\n……共 %zu 项", report.refused.size());
    return text;
}

void OnImport(wxFrame* frame, const Functions& f)
{
    if (!f.importFiles)
        return (void)Nerova::ShowMessage("库中没有导入功能。", Nerova::MessageIcon::Stop);
    Nerova::FileOpenRequest request;
    request.filter = "目录文件(*.json;*.csv;*.idf)|*.json;*.csv;*.idf|JSON(*.json)|*.json|"
                     "CSV(*.csv)|*.csv|EnergyPlus IDF(*.idf)|*.idf||";
    request.parent = frame;
    const std::string path = Nerova::ShowFileOpenDialog(request);
    if (path.empty())
        return;
    const std::filesystem::path p = Nerova::sys::PathOf(path);
    std::vector<std::string> paths = {path};
    // One file of the spreadsheet pair stands for both when its partner lies beside it.
    const std::string name = Nerova::sys::Utf8Of(p.filename());
    if ((name == "materials.csv" || name == "constructions.csv") &&
        std::filesystem::exists(p.parent_path() / "materials.csv") &&
        std::filesystem::exists(p.parent_path() / "constructions.csv"))
        paths = {Nerova::sys::Utf8Of(p.parent_path())};

    ImportOptions options;
    if (p.extension() == ".idf" || p.extension() == ".IDF")
    {
        options.idfCategory = wxGetTextFromUser(Nerova::ToWx("IDF 中的构造导入到哪个大类："),
                                                Nerova::ToWx("导入"), Nerova::ToWx("外墙"), frame)
                                  .ToUTF8()
                                  .data();
        if (options.idfCategory.empty())
            return;
        options.idfType = wxGetTextFromUser(Nerova::ToWx("导入到哪个类型："), Nerova::ToWx("导入"),
                                            Nerova::ToWx("EnergyPlus"), frame)
                              .ToUTF8()
                              .data();
        if (options.idfType.empty())
            return;
    }
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    // First what would happen, then the import itself when the user agrees.
    options.dryRun = true;
    ImportResult dry;
    if (!f.importFiles(db, paths, options, dry))
        return (void)Nerova::ShowMessage("导入失败：" + ChineseInterchangeReason(dry.error),
                                         Nerova::MessageIcon::Stop);
    if (Nerova::ShowMessage(Summary(dry.report, true) + "\n\n是否导入？",
                            Nerova::MessageIcon::Question, Nerova::MessageButtons::OkCancel,
                            "导入") != Nerova::IDOK)
        return;
    options.dryRun = false;
    if (!dry.report.refused.empty())
        options.replace =
            Nerova::ShowMessage("是否用文件中的值覆盖冲突项？（取消：保留目录中原有的）",
                                Nerova::MessageIcon::Question, Nerova::MessageButtons::OkCancel,
                                "导入") == Nerova::IDOK;
    Progress progress(frame, "导入");
    options.progress = [&progress](long long done, long long total) { progress(done, total); };
    ImportResult result;
    if (!f.importFiles(db, paths, options, result))
        return (void)Nerova::ShowMessage("导入失败，目录未改变：" +
                                             ChineseInterchangeReason(result.error),
                                         Nerova::MessageIcon::Stop);
    Nerova::ShowMessage(Summary(result.report, false), Nerova::MessageIcon::Information,
                        Nerova::MessageButtons::Ok, "导入");
}

// The library's own chooser for a file to write (Chinese, sized for a small screen); a
// name without extension gets the one of the chosen filter.
std::string ChooseSaveFile(wxWindow* parent)
{
    Nerova::FileOpenRequest request;
    request.caption = "导出目录";
    request.filter = "JSON(*.json)|*.json|EnergyPlus IDF(*.idf)|*.idf|"
                     "CSV，写入所选文件夹的 materials.csv 和 constructions.csv(*.csv)|*.csv||";
    request.defaultExt = "json";
    request.initialFile = "catalog.json";
    request.parent = parent;
    request.save = true;
    return Nerova::ShowFileOpenDialog(request);
}

void OnExport(wxFrame* frame, const Functions& f, const SaveChooser& choose)
{
    if (!f.exportFile)
        return (void)Nerova::ShowMessage("库中没有导出功能。", Nerova::MessageIcon::Stop);
    const std::string path = choose(frame);
    if (path.empty())
        return;
    ExportOptions options;
    const std::string ext = Nerova::sys::Utf8Of(Nerova::sys::PathOf(path).extension());
    options.format = ext == ".idf"   ? CatalogFormat::Idf
                     : ext == ".csv" ? CatalogFormat::Csv
                                     : CatalogFormat::Json;
    // The spreadsheet pair goes into the chosen folder under its fixed names.
    const std::string target = options.format == CatalogFormat::Csv
                                   ? Nerova::sys::Utf8Of(Nerova::sys::PathOf(path).parent_path())
                                   : path;
    ExportResult result;
    if (!f.exportFile(CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase(), target,
                      options, result))
        return (void)Nerova::ShowMessage("导出失败：" + ChineseInterchangeReason(result.error),
                                         Nerova::MessageIcon::Stop);
    CString text = FormatString("已导出 %lld 种材质、%lld 个围护结构到：", result.materials,
                                result.constructions);
    for (const std::string& file : result.files)
        text += "\n" + CString(file);
    if (!result.notes.empty())
        text += FormatString("\n\n格式要求的改动 %zu 处，例如：\n%s", result.notes.size(),
                             result.notes[0].c_str());
    Nerova::ShowMessage(text, Nerova::MessageIcon::Information, Nerova::MessageButtons::Ok, "导出");
}
// A project file (docs/project.md) and the PDF its 计算书 goes to.
void OnProjectBook(wxFrame* frame, const Functions& f, const SaveChooser& choose)
{
    if (!f.writeBook)
        return (void)Nerova::ShowMessage("库中没有项目计算书功能。", Nerova::MessageIcon::Stop);
    Nerova::FileOpenRequest request;
    request.caption = "打开项目文件";
    request.filter = "项目文件(*.json)|*.json||";
    request.parent = frame;
    const std::string project = Nerova::ShowFileOpenDialog(request);
    if (project.empty())
        return;
    const std::string pdf = choose(frame);
    if (pdf.empty())
        return;
    envcat::drawing::ProjectBookResult result;
    if (!f.writeBook(CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase(), project, pdf,
                     result))
        return (void)Nerova::ShowMessage("无法生成项目计算书，未写入文件：" +
                                             ChineseInterchangeReason(result.error),
                                         Nerova::MessageIcon::Stop);
    Nerova::ShowMessage(FormatString("项目计算书（%d 个构件）已保存到 %s\n\n结论：%s",
                                     result.elements, pdf.c_str(), result.overall.c_str()),
                        result.judgedWhole ? Nerova::MessageIcon::Information
                                           : Nerova::MessageIcon::Exclamation,
                        Nerova::MessageButtons::Ok, "项目计算书");
}

// The chooser for the 计算书's PDF.
std::string ChooseBookFile(wxWindow* parent)
{
    Nerova::FileOpenRequest request;
    request.caption = "保存项目计算书";
    request.filter = "PDF 文件(*.pdf)|*.pdf||";
    request.defaultExt = "pdf";
    request.initialFile = "计算书.pdf";
    request.parent = parent;
    request.save = true;
    return Nerova::ShowFileOpenDialog(request);
}
} // namespace

void AddInterchangeItems(wxFrame* frame, wxMenu* menu, const std::string& libraryPath,
                         SaveChooser chooseSave, SaveChooser chooseBook)
{
    if (!chooseBook)
        chooseBook = ChooseBookFile;
    if (!chooseSave)
        chooseSave = ChooseSaveFile;
    const int importId = wxWindow::NewControlId();
    const int exportId = wxWindow::NewControlId();
    menu->Append(importId, Nerova::ToWx("导入…"));
    menu->Append(exportId, Nerova::ToWx("导出…"));
    const int bookId = wxWindow::NewControlId();
    menu->Append(bookId, Nerova::ToWx("项目计算书…"));
    const Functions f = Resolve(libraryPath);
    frame->Bind(
        wxEVT_MENU, [frame, f](wxCommandEvent&) { OnImport(frame, f); }, importId);
    frame->Bind(
        wxEVT_MENU, [frame, f, chooseSave](wxCommandEvent&) { OnExport(frame, f, chooseSave); },
        exportId);
    frame->Bind(
        wxEVT_MENU,
        [frame, f, chooseBook](wxCommandEvent&) { OnProjectBook(frame, f, chooseBook); }, bookId);
}
} // namespace envcat::host
