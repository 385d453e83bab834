// The demo host's 导入…, 导出… and 项目计算书… items with libenvcat.so loaded as the host loads it:
// the chosen file, the dry run's question, the question about conflicts, the summary,
// and what reached the catalog or the file.

#include "InterchangeMenu.h"
#include "CQVDBGlobalSetting.h"
#include "EnvcatLibrary.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "InterchangeReason.h"
#include "InterchangeTestSupport.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/generic/filectrlg.h>
#include <wx/menu.h>

#include <cstdlib>

namespace
{
class InterchangeMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/envcat-menu-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        settings->SetIniPath(m_dir + "/envcat.ini");
        ASSERT_TRUE(settings->OpenDatabase("sqlite:" + m_dir + "/catalog.db"))
            << settings->GetLastError();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(settings->GetLoadParamDatabase(), false, error),
                  envcat::InitResult::Created)
            << error;
        std::string loadError;
        ASSERT_TRUE(m_lib.Load(ENVCAT_LIBRARY, loadError)) << loadError;
        m_frame = new wxFrame(nullptr, wxID_ANY, "host");
        m_menu = new wxMenu;
        envcat::host::AddInterchangeItems(
            m_frame, m_menu, m_lib.Path(), [this](wxWindow*) { return m_savePath; },
            [this](wxWindow*) { return m_bookPath; });
        auto* bar = new wxMenuBar;
        bar->Append(m_menu, Nerova::ToWx("目录"));
        m_frame->SetMenuBar(bar);
    }

    void TearDown() override
    {
        Nerova::SetFileOpenHandler({});
        if (m_frame)
            m_frame->Destroy();
        envcat::gui::PumpEvents();
        m_lib.Unload();
        CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    void Choose(const char* label)
    {
        const int id = m_menu->FindItem(Nerova::ToWx(label));
        ASSERT_NE(id, wxNOT_FOUND) << label;
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->ProcessWindowEvent(event);
    }

    Tavrel::CADODatabase* Db()
    {
        return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    }

    std::string m_dir;
    std::string m_savePath;
    std::string m_bookPath;
    envcat::host::EnvcatLibrary m_lib;
    wxFrame* m_frame = nullptr;
    wxMenu* m_menu = nullptr;
};

TEST_F(InterchangeMenuTest, ExportThenImportAChangedFileReplacingTheConflict)
{
    m_savePath = m_dir + "/catalog.json";
    {
        envcat::gui::DialogScript script;
        script.ExpectMessage("已导出 82 种材质、22 个围护结构到：\n" + m_savePath,
                             Nerova::MessageIcon::Information);
        Choose("导出…");
    }
    std::string json = envcat_test::ReadFile(m_savePath);
    const std::string from = "\"conductivity\": 1.74,";
    ASSERT_NE(json.find(from), std::string::npos);
    json.replace(json.find(from), from.size(), "\"conductivity\": 1.8,");
    envcat_test::WriteFile(m_savePath, json);

    Nerova::SetFileOpenHandler([this](const Nerova::FileOpenRequest&) { return m_savePath; });
    {
        envcat::gui::DialogScript script;
        script.ExpectMessage("将添加 0 项，替换 0 项，拒绝 1 项（冲突），103 项不变。\n\n"
                             "冲突项（保留目录中原有的）：\n材质 混凝土/钢筋混凝土\n\n是否导入？",
                             Nerova::MessageIcon::Question, Nerova::MessageButtons::OkCancel);
        script.ExpectMessage("是否用文件中的值覆盖冲突项？（取消：保留目录中原有的）",
                             Nerova::MessageIcon::Question, Nerova::MessageButtons::OkCancel);
        script.ExpectMessage("已添加 0 项，已替换 1 项，已拒绝 0 项（冲突），103 项不变。",
                             Nerova::MessageIcon::Information);
        Choose("导入…");
    }
    Tavrel::ResultSet rs;
    ASSERT_TRUE(
        Db()->Query("select DrXs from Timbering where Name=?", {std::string("钢筋混凝土")}, rs));
    double v = 0;
    Tavrel::ToDouble(rs.cells.at(0), v);
    EXPECT_EQ(v, 1.8);
}

TEST_F(InterchangeMenuTest, CancelledImportAndBadFileChangeNothing)
{
    const std::string before = envcat_test::DumpCatalog(Db());
    const std::string bad = envcat_test::WriteFile(
        m_dir + "/bad.csv", "type,name,density,conductivity,specific_heat,source\n砂浆,\"水泥\n");
    Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return bad; });
    {
        envcat::gui::DialogScript script;
        script.ExpectMessage("导入失败：" + bad + ":2: CSV 格式错误：带引号的字段没有结束",
                             Nerova::MessageIcon::Stop);
        Choose("导入…");
    }
    m_savePath = m_dir + "/c.idf";
    {
        envcat::gui::DialogScript script;
        script.ExpectMessage("已导出 25 种材质、22 个围护结构到：\n" + m_savePath,
                             Nerova::MessageIcon::Information);
        Choose("导出…");
    }
    Nerova::SetFileOpenHandler([this](const Nerova::FileOpenRequest&) { return m_savePath; });
    {
        // An IDF file asks for the category and type of constructions without the
        // export's notes; this one has them. The dry run finds everything there.
        envcat::gui::DialogScript script;
        script.ExpectDialog("category", [](wxDialog*) { return wxID_OK; });
        script.ExpectDialog("type", [](wxDialog*) { return wxID_OK; });
        script.ExpectMessage("将添加 0 项，替换 0 项，拒绝 0 项（冲突），47 项不变。\n\n是否导入？",
                             Nerova::MessageIcon::Question, Nerova::MessageButtons::OkCancel,
                             Nerova::IDCANCEL);
        Choose("导入…");
    }
    EXPECT_EQ(envcat_test::DumpCatalog(Db()), before);
}
// The export's chooser was GTK's own, in English and taller than a 1366 × 768 screen.
// It is the library's Chinese chooser: a name typed there (no extension: the chosen
// filter's) is where the export goes.
TEST_F(InterchangeMenuTest, TheExportChooserIsTheLibrarysOwn)
{
    auto* menu = new wxMenu;
    envcat::host::AddInterchangeItems(m_frame, menu, m_lib.Path());
    m_frame->GetMenuBar()->Append(menu, Nerova::ToWx("目录2"));
    const int id = menu->FindItem(Nerova::ToWx("导出…"));
    ASSERT_NE(id, wxNOT_FOUND);
    m_frame->Show();
    envcat::gui::PumpEvents();
    const std::string path = m_dir + "/out";
    envcat::gui::DialogScript script;
    CString title, okLabel;
    wxSize size;
    script.ExpectDialog("export chooser", envcat::gui::RunModal(
                                              [&](wxDialog* d)
                                              {
                                                  title = Nerova::FromWx(d->GetTitle());
                                                  size = d->GetSize();
                                                  if (auto* ok = d->FindWindow(wxID_OK))
                                                      okLabel = Nerova::FromWx(ok->GetLabel());
                                                  envcat::gui::ClickWindow(d, wxPoint(20, 20));
                                                  wxWindow* name = wxWindow::FindFocus();
                                                  ASSERT_NE(name, nullptr);
                                                  envcat::gui::ClickWindow(name);
                                                  envcat::gui::TypeText(path.c_str());
                                                  envcat::gui::PressEnter();
                                                  if (d->IsModal())
                                                  {
                                                      ADD_FAILURE() << "Enter did not choose";
                                                      d->EndModal(wxID_CANCEL);
                                                  }
                                              }));
    script.ExpectMessage("已导出 82 种材质、22 个围护结构到：\n" + path + ".json",
                         Nerova::MessageIcon::Information);
    wxCommandEvent event(wxEVT_MENU, id);
    m_frame->ProcessWindowEvent(event);
    EXPECT_EQ(title, CString("导出目录"));
    EXPECT_EQ(okLabel, CString("保存"));
    EXPECT_LE(size.x, 1366);
    EXPECT_LE(size.y, 768 - 60);
    EXPECT_FALSE(envcat_test::ReadFile(path + ".json").empty());
}
// The reasons of a refused file were the parser's English inside the Chinese box. They
// are Chinese, with the file and line (and the field) as the library gives them.
TEST_F(InterchangeMenuTest, ARefusedFileIsExplainedInChinese)
{
    struct Case
    {
        const char* name;
        const char* text;
        const char* reason; // after "导入失败：FILE"
    };
    const Case cases[] = {
        {"at.json", "{\n  \"format\": @\n}\n", ":2: JSON 格式错误：意外的字符“@”"},
        {"member.json", "{\n  \"format\": \"envcat-catalog\",\n  \"colour\": 1\n}\n",
         ":3: 字段 colour：未知的成员“colour”"},
        {"materials.csv",
         "type,name,density,conductivity,specific_heat,source,source_edition,source_note\n"
         "砂浆,水泥砂浆,abc,0.93,1.05,,,\n",
         ":2: 字段 density：“abc”不是有限的数"},
        {"rows.csv", "category,type\n",
         ":1: 未知的表头“category,type”；应为“type,name,density,"
         "conductivity,specific_heat,source,source_edition,"
         "source_note,vapour_permeability,max_gain,vapour_resistance”或“category,type,name,layer,"
         "material_type,material,thickness_mm,factor,source,source_edition,source_note”"
         "（较早的文件在 vapour_permeability 或 source_edition 之前结束，围护结构文件没有 "
         "material_type 或在 source 之前结束）"},
        {"missing.json", nullptr, ": 无法打开文件：没有该文件或文件夹"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path =
            c.text ? envcat_test::WriteFile(m_dir + "/" + c.name, c.text) : m_dir + "/" + c.name;
        Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return path; });
        envcat::gui::DialogScript script;
        script.ExpectMessage("导入失败：" + path + c.reason, Nerova::MessageIcon::Stop);
        Choose("导入…");
    }
}

// Each rule of the translation, as the library words it, and a reason no rule knows.
TEST(ChineseInterchangeReason, KeepsThePlaceAndTranslatesTheReason)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a.json:4: malformed JSON: ',' or '}' was expected",
         "a.json:4: JSON 格式错误：此处应为“,”或“}”"},
        {"m.idf:2: the line holds bytes that are not UTF-8, and the file's names and fields read "
         "neither as Windows-1252 nor as GB 18030 (only comments may hold other bytes)",
         "m.idf:2: 该行含有不是 UTF-8 的字节，文件中的名称和字段既不能按 Windows-1252 也不能按 GB "
         "18030 读取（只有注释可以含有其他字节）"},
        {"line 3: field factor: the value must be greater than 0, got -1",
         "第 3 行：字段 factor：该值必须大于 0，实为 -1"},
        {"c.idf:12: field Material Conductivity: must be at most 100, got 200",
         "c.idf:12: 字段 Material Conductivity：不能大于 100，实为 200"},
        {"x.csv:7: field material: unknown material \"砂浆/石灰\": neither the file nor the "
         "catalog "
         "has it",
         "x.csv:7: 字段 material：未知的材质“砂浆/石灰”：文件和目录中都没有"},
        {"x.csv:9: field name: construction \"墙\" of type \"砖墙\" appears twice in the file",
         "x.csv:9: 字段 name：类型“砖墙”的围护结构“墙”在文件中出现了两次"},
        {"/tmp/out.csv: a CSV export goes into a folder (it writes materials.csv and "
         "constructions.csv), and there is no folder of that name",
         "/tmp/out.csv: CSV 导出写入一个文件夹（写入 materials.csv 和 constructions.csv），但没有"
         "该名称的文件夹"},
        {"something the library never said", "something the library never said"},
    };
    for (const auto& [english, chinese] : cases)
        EXPECT_EQ(envcat::host::ChineseInterchangeReason(english), chinese);
}
// 项目计算书…: a project file, where its PDF goes, the verdict told; a project naming a
// construction the catalog lacks is refused at its line, in Chinese, and nothing written.
TEST_F(InterchangeMenuTest, ProjectBookWritesThePdfOrSaysWhyNot)
{
    const std::string project = envcat_test::WriteFile(
        m_dir + "/p.json",
        "{\"format\": \"envcat-project\", \"version\": 1,\n"
        " \"header\": {\"project\": \"菜单工程\"},\n"
        " \"building\": {\"kind\": \"公共\"},\n"
        " \"elements\": [{\"name\": \"南外墙\", \"kind\": \"外墙\", \"construction\": {\"id\": "
        "3}},\n"
        "   {\"name\": \"屋面\", \"kind\": \"屋面\", \"construction\": {\"id\": 11}}]}\n");
    Nerova::SetFileOpenHandler([&](const Nerova::FileOpenRequest&) { return project; });
    m_bookPath = m_dir + "/book.pdf";
    {
        // No location chosen: no zone, so no limit; the book is written and says so.
        envcat::gui::DialogScript script;
        script.ExpectMessage("项目计算书（2 个构件）已保存到 " + m_bookPath +
                                 "\n\n结论：无法判定（构件 1、2 无法判定，见注）",
                             Nerova::MessageIcon::Exclamation);
        Choose("项目计算书…");
    }
    EXPECT_EQ(envcat_test::ReadFile(m_bookPath).rfind("%PDF", 0), 0u);

    std::string bad = envcat_test::ReadFile(project);
    bad.replace(bad.find("\"id\": 11"), 8, "\"id\": 999");
    envcat_test::WriteFile(project, bad);
    m_bookPath = m_dir + "/bad.pdf";
    {
        envcat::gui::DialogScript script;
        script.ExpectMessage("无法生成项目计算书，未写入文件：" + project +
                                 ":5: 字段 construction：目录中没有编号为 999 的围护结构",
                             Nerova::MessageIcon::Stop);
        Choose("项目计算书…");
    }
    EXPECT_FALSE(std::filesystem::exists(m_bookPath));
}
} // namespace
