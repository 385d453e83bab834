// The entry functions as a host calls them: libenvcat.so loaded with dlopen (through
// envcat-host's loader), the functions found by dlsym, the browsers driven inside
// their modal loops. Also the module set-up: registration once per load, none left
// after an unload, deferred when no wx application exists.

#include "ADODatabase.h"
#include "ADORecordset.h"
#include "CQVContextResourceOverride.h"
#include "CQVCrXs.h"
#include "CQVDBGlobalSetting.h"
#include "CommaLocale.h"
#include "EnvcatLibrary.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "HostFrame.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <dlfcn.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using envcat::host::EnvcatLibrary;

std::string MakeTempDir()
{
    char tmpl[] = "/tmp/envcat-entry-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    return dir ? dir : "";
}

// All windows of a type under root, in creation order.
template <class T> void Collect(wxWindow* root, std::vector<T*>& out)
{
    for (wxWindow* child : root->GetChildren())
    {
        if (auto* w = dynamic_cast<T*>(child))
            out.push_back(w);
        Collect(child, out);
    }
}

template <class T> T* First(wxWindow* root)
{
    std::vector<T*> all;
    Collect(root, all);
    return all.empty() ? nullptr : all.front();
}

wxButton* ButtonById(wxWindow* dlg, int id)
{
    return dynamic_cast<wxButton*>(wxWindow::FindWindowById(id, dlg));
}

// A program press of a dialog button (the real-input tests use ClickButton).
void Press(wxWindow* dlg, int id)
{
    wxButton* button = ButtonById(dlg, id);
    ASSERT_NE(button, nullptr) << "button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

class EntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = MakeTempDir();
        ASSERT_FALSE(m_dir.empty());
        m_uri = "sqlite:" + m_dir + "/catalog.db";
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        settings->SetIniPath(m_dir + "/envcat.ini");
        ASSERT_TRUE(settings->OpenDatabase(m_uri)) << settings->GetLastError();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(settings->GetLoadParamDatabase(), false, error),
                  envcat::InitResult::Created)
            << error;
        std::string loadError;
        ASSERT_TRUE(m_lib.Load(ENVCAT_LIBRARY, loadError)) << loadError;
    }

    void TearDown() override
    {
        m_lib.Unload();
        CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // "select ID from TABLE where Name=?" through the host layer.
    static int IdOf(const CString& table, const CString& name)
    {
        Tavrel::CADORecordset rs;
        int id = 0;
        if (rs.OpenSql(CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase(),
                       "select ID from " + table + " where Name=?", 0, {std::string(name)}) &&
            !rs.IsEOF())
            rs.ReadField("ID", id);
        return id;
    }
    static int CodeId(const CString& name)
    {
        return IdOf(CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName(), name);
    }
    static int CategoryId(const CString& name)
    {
        return IdOf(CQVDBGlobalSetting::GetGlobalSetting()->GetBSDaLeiTableName(), name);
    }
    static int MaterialId(const CString& name)
    {
        return IdOf(CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTableName(), name);
    }

    // envcat evaluate --id N --json on the same database.
    nlohmann::json Evaluate(int id, const std::string& options = "")
    {
        const std::string cmd = "ENVCAT_CONFIG='" + m_dir +
                                "/envcat.ini' " ENVCAT_CLI " evaluate --json --id " +
                                std::to_string(id) + " --db '" + m_uri + "' " + options;
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            out.append(buf.data(), n);
        const int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
        return nlohmann::json::parse(out, nullptr, false);
    }

    // The host's wall before a pick: default surface coefficients, or the given ones.
    static CQVWallData HostWall(double outerSummer = CQVCrXs::kDefaultOuterSummer,
                                double outerWinter = CQVCrXs::kDefaultOuterWinter,
                                double inner = CQVCrXs::kDefaultInner)
    {
        CQVWallData wall;
        wall.SetWHrXsData(outerSummer, false);
        wall.SetDjWHrXsData(outerWinter, false);
        wall.SetNHrXsData(inner, false);
        return wall;
    }

    // Runs `call` with `act` inside the browser's modal loop.
    static int Run(DialogScript& script, const std::function<int()>& call,
                   const std::function<void(wxDialog*)>& act)
    {
        script.ExpectDialog("browser", RunModal(act));
        return call();
    }

    static CString SelectedTreeText(wxDialog* dlg)
    {
        wxTreeCtrl* tree = First<wxTreeCtrl>(dlg);
        if (!tree || !tree->GetSelection().IsOk())
            return CString("<no selection>");
        return CString(tree->GetItemText(tree->GetSelection()).utf8_str().data());
    }

    static void ExpectSameWall(const CQVWallData& a, const CQVWallData& b)
    {
        EXPECT_EQ(a.BSCId, b.BSCId);
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(a.GetTimbering().GetSize(), b.GetTimbering().GetSize());
        EXPECT_EQ(a.GetWHrXsData(), b.GetWHrXsData());
        EXPECT_EQ(a.GetDjWHrXsData(), b.GetDjWHrXsData());
        EXPECT_EQ(a.GetNHrXsData(), b.GetNHrXsData());
        for (double x : {a.DjCrXs - b.DjCrXs, a.WallCharacter.CrXs - b.WallCharacter.CrXs})
            EXPECT_TRUE(x == 0 || std::isnan(x));
    }

    std::string m_dir;
    std::string m_uri;
    EnvcatLibrary m_lib;
};

const char* const kBrick = "240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)";

TEST_F(EntryTest, AllSevenFunctionsAreFoundAndMissingPartsAreNamed)
{
    EXPECT_NE(m_lib.ShowBSDlgByBSCId, nullptr);
    EXPECT_NE(m_lib.ShowTimberingDlgById, nullptr);

    EnvcatLibrary other;
    std::string error;
    EXPECT_FALSE(other.Load(ENVCAT_HOSTLAYER, error));
    EXPECT_NE(error.find("has no entry function _ZN6Nerova16ShowBSDlgByBSCIdElR11CQVWallData"),
              std::string::npos)
        << error;
    EXPECT_FALSE(other.IsLoaded());
    EXPECT_FALSE(other.Load(m_dir + "/missing.so", error));
    EXPECT_NE(error.find("cannot load " + m_dir + "/missing.so"), std::string::npos) << error;
}

TEST_F(EntryTest, PickerOkHandsBackTheEvaluatedConstruction)
{
    const int id = CodeId(kBrick);
    ASSERT_GT(id, 0);
    const nlohmann::json want = Evaluate(id);
    ASSERT_TRUE(want.is_object());
    CQVWallData wall = HostWall();
    DialogScript script;
    const int result = Run(
        script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
        [](wxDialog* dlg)
        {
            envcat::gui::SaveScreenshot(dlg, "entry_picker");
            envcat::gui::ClickButton(ButtonById(dlg, wxID_OK));
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wall.BSCId, id);
    EXPECT_EQ(wall.Name, CString(kBrick));
    EXPECT_NEAR(wall.WallCharacter.CrXs, want["summer_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.DjCrXs, want["winter_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.NCrXs, want["inner_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.WallCharacter.CrSj, want["attenuation"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.WallCharacter.CrYc, want["delay_h"].get<double>(), 1e-9);
    // Three layers, outer face first, in the wall and in its summer record alike.
    ASSERT_EQ(wall.GetTimbering().GetSize(), 3);
    EXPECT_EQ(wall.GetTimbering()[0].GetStuffName(), CString("水泥砂浆"));
    EXPECT_NEAR(wall.GetTimbering()[1].GetThick(), 0.240, 1e-12);
    EXPECT_EQ(wall.WallCharacter.GetTimberingData().GetSize(), 3);
}

// A host that turned on its user's locale (wxLocale with the default language, or
// setlocale(LC_ALL, "")) in a country that writes decimal commas: the library still
// reads and writes its numbers with a point (read in the host's form, a stored
// thickness "20.5" would be 20 and the coefficient another wall's); the host's own numbers
// keep the host's form after the call.
TEST_F(EntryTest, AHostWithADecimalCommaLocaleGetsTheSameCoefficients)
{
    const int id = CodeId(kBrick);
    ASSERT_GT(id, 0);
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    ASSERT_TRUE(db->RunSql("update BoundingStructure set HouDuS='20.5,240.5,20.5', "
                           "XzXsS='1.0,1.25,1.0' where BSCId=?",
                           {id}));
    const nlohmann::json want = Evaluate(id); // the command-line tool, in the C locale
    ASSERT_TRUE(want.is_object());

    CQVWallData wall = HostWall();
    char hostNumber[16] = "";
    int result = 0;
    {
        envcat_test::CommaLocale comma(m_dir);
        ASSERT_TRUE(comma.IsOn()) << "localedef (Debian package locales) makes the locale";
        DialogScript script;
        result = Run(
            script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
            [](wxDialog* dlg) { envcat::gui::ClickButton(ButtonById(dlg, wxID_OK)); });
        std::snprintf(hostNumber, sizeof hostNumber, "%.1f", 1.5);
    }
    EXPECT_STREQ(hostNumber, "1,5") << "the host's locale is back after the call";
    EXPECT_EQ(result, 1);
    EXPECT_NEAR(wall.WallCharacter.CrXs, want["summer_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.DjCrXs, want["winter_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.WallCharacter.CrYc, want["delay_h"].get<double>(), 1e-9);
    ASSERT_EQ(wall.GetTimbering().GetSize(), 3);
    EXPECT_NEAR(wall.GetTimbering()[1].GetThick(), 0.2405, 1e-12);
}

TEST_F(EntryTest, ATypedCoefficientIsTheOneTheHandedBackWallWasEvaluatedWith)
{
    const int id = CodeId(kBrick);
    const nlohmann::json want = Evaluate(id, "--outer-summer 25");
    CQVWallData wall = HostWall();
    DialogScript script;
    const int result = Run(
        script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
        [](wxDialog* dlg)
        {
            // The outer-summer edit is the one holding the host's summer default.
            wxTextCtrl* summer = nullptr;
            std::vector<wxTextCtrl*> edits;
            Collect(dlg, edits);
            const CQVCrXs crXs;
            for (wxTextCtrl* e : edits)
            {
                double v = 0;
                if (e->GetValue().ToCDouble(&v) && v == crXs.GetWHrXs())
                    summer = e;
            }
            ASSERT_NE(summer, nullptr);
            envcat::gui::ClickWindow(summer);
            envcat::gui::TypeText("25");
            envcat::gui::ClickButton(ButtonById(dlg, wxID_OK));
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wall.BSCId, id);
    EXPECT_EQ(wall.GetWHrXsData(), 25.0);
    EXPECT_NEAR(wall.WallCharacter.CrXs, want["summer_u"].get<double>(), 1e-9);
}

TEST_F(EntryTest, OkWithNothingCurrentHandsBackNoConstruction)
{
    // No id, and an id of no construction: the browser's wall then still carries the
    // preset id, which must not reach the host.
    for (const long id : {0L, 99999L})
    {
        SCOPED_TRACE(id);
        // A wall that stood for a construction before.
        CQVWallData wall = HostWall();
        {
            DialogScript script;
            ASSERT_EQ(Run(
                          script, [&] { return m_lib.ShowBSDlgByBSCId(CodeId(kBrick), wall); },
                          [](wxDialog* dlg) { Press(dlg, wxID_OK); }),
                      1);
            ASSERT_GT(wall.GetTimbering().GetSize(), 0);
        }
        DialogScript script;
        const int result = Run(
            script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
            [](wxDialog* dlg) { Press(dlg, wxID_OK); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(wall.BSCId, -1);
        EXPECT_EQ(wall.Name, CString());
        EXPECT_EQ(wall.GetTimbering().GetSize(), 0);
        EXPECT_EQ(wall.WallCharacter.GetTimberingData().GetSize(), 0);
    }
}

// Auto-calculate unticked by hand (the grid then shows "-"), OK clicked: the host gets
// the construction evaluated with its coefficients, winter and inner included, exactly
// as the calculator gives it.
TEST_F(EntryTest, OkWithAutoCalculateOffHandsBackTheWholeEvaluatedWall)
{
    const int id = CodeId(kBrick);
    const nlohmann::json want = Evaluate(id, "--outer-summer 25 --outer-winter 30 --inner 9");
    ASSERT_TRUE(want.is_object());
    CQVWallData wall = HostWall(25.0, 30.0, 9.0);
    DialogScript script;
    const int result = Run(
        script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
        [](wxDialog* dlg)
        {
            wxCheckBox* autoCal = First<wxCheckBox>(dlg);
            ASSERT_NE(autoCal, nullptr);
            envcat::gui::PumpEvents();
            envcat::gui::ClickWindow(autoCal);
            ASSERT_FALSE(autoCal->GetValue());
            envcat::gui::ClickButton(ButtonById(dlg, wxID_OK));
        });
    ASSERT_EQ(result, 1);
    EXPECT_EQ(wall.BSCId, id);
    EXPECT_NEAR(wall.WallCharacter.CrXs, want["summer_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.DjCrXs, want["winter_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.NCrXs, want["inner_u"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.WallCharacter.CrSj, want["attenuation"].get<double>(), 1e-9);
    EXPECT_NEAR(wall.WallCharacter.CrYc, want["delay_h"].get<double>(), 1e-9);
}

// "Nothing chosen" hands back BSCId -1 and keeps the surface coefficients the host
// passed in.
TEST_F(EntryTest, NothingChosenKeepsTheHostsSurfaceCoefficients)
{
    CQVWallData wall = HostWall(25.0, 30.0, 9.0);
    DialogScript script;
    const int result = Run(
        script, [&] { return m_lib.ShowBSDlgByBSCId(0, wall); },
        [](wxDialog* dlg) { envcat::gui::ClickButton(ButtonById(dlg, wxID_OK)); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wall.BSCId, -1);
    EXPECT_EQ(wall.GetWHrXsData(), 25.0);
    EXPECT_EQ(wall.GetDjWHrXsData(), 30.0);
    EXPECT_EQ(wall.GetNHrXsData(), 9.0);
}

TEST_F(EntryTest, TheDemoHostShowsWhatThePickerHandedBack)
{
    const int id = CodeId(kBrick);
    auto* frame = new envcat::host::HostFrame(m_lib, m_uri);
    frame->Show();
    EXPECT_EQ(frame->GetDatabaseText(), Nerova::ToWx("数据库: " + m_uri));
    DialogScript script;
    script.ExpectDialog("construction browser",
                        RunModal([](wxDialog* dlg) { Press(dlg, wxID_OK); }));
    EXPECT_EQ(frame->OnPickConstruction(id), 1);
    EXPECT_EQ(frame->GetWallText(0), Nerova::ToWx(kBrick));
    EXPECT_EQ(frame->GetWallText(1), wxString::Format("%d", id));
    EXPECT_EQ(frame->GetWallText(2), "1.96");
    ASSERT_EQ(frame->GetLayerList()->GetItemCount(), 3);
    EXPECT_EQ(frame->GetLayerList()->GetItemText(1, 1), "240.00");
    // The next pick opens on the last one.
    CString selected;
    script.ExpectDialog("construction browser", RunModal(
                                                    [&](wxDialog* dlg)
                                                    {
                                                        selected = SelectedTreeText(dlg);
                                                        Press(dlg, wxID_CANCEL);
                                                    }));
    EXPECT_EQ(frame->OnPickConstruction(), 0);
    EXPECT_EQ(selected, CString("粘土砖墙"));
    EXPECT_EQ(frame->GetWallText(0), Nerova::ToWx(kBrick)) << "a cancel keeps the shown pick";
    envcat::gui::PumpEvents();
    envcat::gui::SaveScreenshot(frame, "envcat_host_after_pick");
    frame->Destroy();
    envcat::gui::PumpEvents();
}

TEST_F(EntryTest, CancelLeavesTheWallUntouched)
{
    for (const bool picked : {false, true})
    {
        SCOPED_TRACE(picked ? "after a pick" : "new wall");
        CQVWallData wall = HostWall();
        if (picked)
        {
            DialogScript script;
            Run(
                script, [&] { return m_lib.ShowBSDlgByBSCId(CodeId(kBrick), wall); },
                [](wxDialog* dlg) { Press(dlg, wxID_OK); });
        }
        const CQVWallData before = wall;
        DialogScript script;
        // Another construction current, then Cancel.
        const int result = Run(
            script, [&] { return m_lib.ShowBSDlgByBSCId(CodeId(kBrick) + 1, wall); },
            [](wxDialog* dlg) { Press(dlg, wxID_CANCEL); });
        EXPECT_EQ(result, 0);
        ExpectSameWall(wall, before);
    }
}

TEST_F(EntryTest, ExOpensOnTheCategory)
{
    for (const char* category : {"屋面", "窗"})
    {
        SCOPED_TRACE(category);
        const int categoryId = CategoryId(category);
        ASSERT_GT(categoryId, 0);
        CQVWallData wall = HostWall();
        CString selected;
        DialogScript script;
        const int result = Run(
            script, [&] { return m_lib.ShowBSDlgByBSCIdEx(0, wall, categoryId); },
            [&](wxDialog* dlg)
            {
                selected = SelectedTreeText(dlg);
                Press(dlg, wxID_CANCEL);
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(selected, CString(category));
    }
}

TEST_F(EntryTest, MaterialPickerWithoutAMaterialAsksForOneOnOk)
{
    // 2^32 + 1 would name material 1 if it were cut to 32 bits.
    for (const long id : {99999L, 4294967297L})
    {
        SCOPED_TRACE(id);
        CQVMateralData material;
        material.SetStuffName("旧材质");
        DialogScript script;
        CString selected;
        const int result = Run(
            script, [&] { return m_lib.ShowTimberingDlgById(id, material); },
            [&](wxDialog* dlg)
            {
                selected = SelectedTreeText(dlg);
                script.ExpectMessage("请选择某一具体的材质！");
                Press(dlg, wxID_OK);
                EXPECT_TRUE(dlg->IsModal()) << "OK without a material must not close";
                Press(dlg, wxID_CANCEL);
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(material.GetStuffName(), CString("旧材质"));
        EXPECT_NE(selected, CString("<no selection>"));
        // Only the root is selected: no type and no material.
        EXPECT_EQ(MaterialId(selected), 0) << selected;
    }
}

TEST_F(EntryTest, MaterialPickerOkHandsBackTheMaterial)
{
    const int id = MaterialId("水泥砂浆");
    ASSERT_GT(id, 0);
    CQVMateralData material;
    DialogScript script;
    const int result = Run(
        script, [&] { return m_lib.ShowTimberingDlgById(id, material); },
        [](wxDialog* dlg) { envcat::gui::ClickButton(ButtonById(dlg, wxID_OK)); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(material.GetStuffID(), id);
    EXPECT_EQ(material.GetStuffName(), CString("水泥砂浆"));
    EXPECT_EQ(material.GetGMD(), 1800.0);
    EXPECT_NEAR(material.GetDrXs(), 0.93, 1e-12);
    EXPECT_NEAR(material.GetBRr(), 1.05, 1e-12);
}

TEST_F(EntryTest, BrowsersWithoutPickGiveOneHoweverClosed)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        DialogScript script;
        EXPECT_EQ(Run(
                      script, [&] { return m_lib.ShowBSDlg(); },
                      [button](wxDialog* dlg) { Press(dlg, button); }),
                  1);
        EXPECT_EQ(Run(
                      script, [&] { return m_lib.ShowTimberingDlg(); },
                      [button](wxDialog* dlg) { Press(dlg, button); }),
                  1);
    }
}

// The entry functions give 0 for a cancel and a failure alike; the last call's outcome
// tells them apart, a database error with the database's reason.
TEST_F(EntryTest, TheLastOutcomeTellsDoneCancelledAndFailed)
{
    const int id = CodeId(kBrick);
    ASSERT_GT(id, 0);
    const auto outcome = [this](CString& message) { return m_lib.GetLastEntryOutcome(message); };
    CString message;
    struct Step
    {
        const char* what;
        std::function<int()> call;
        int button;
        Nerova::EntryOutcome want;
    };
    CQVWallData wall = HostWall();
    CQVMateralData material;
    const Step steps[] = {
        {"picker OK", [&] { return m_lib.ShowBSDlgByBSCId(id, wall); }, wxID_OK,
         Nerova::EntryOutcome::Done},
        {"picker cancelled", [&] { return m_lib.ShowBSDlgByBSCId(id, wall); }, wxID_CANCEL,
         Nerova::EntryOutcome::Cancelled},
        {"material picker cancelled",
         [&] { return m_lib.ShowTimberingDlgById(MaterialId("水泥砂浆"), material); }, wxID_CANCEL,
         Nerova::EntryOutcome::Cancelled},
        {"browser closed", [&] { return m_lib.ShowBSDlg(); }, wxID_CANCEL,
         Nerova::EntryOutcome::Done},
        {"material browser closed", [&] { return m_lib.ShowTimberingDlg(); }, wxID_CANCEL,
         Nerova::EntryOutcome::Done},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        DialogScript script;
        message = "stale";
        Run(script, step.call, [&](wxDialog* dlg) { Press(dlg, step.button); });
        EXPECT_EQ(outcome(message), step.want);
        EXPECT_EQ(message, CString());
    }

    // The catalog loses its construction table: the browser shows the database error, the
    // user closes it, and the host learns that the call failed and why.
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    ASSERT_TRUE(
        db->RunSql("drop table " + CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName()));
    DialogScript script;
    script.ExpectMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    const CQVWallData before = wall;
    EXPECT_EQ(Run(
                  script, [&] { return m_lib.ShowBSDlgByBSCId(id, wall); },
                  [](wxDialog* dlg) { Press(dlg, wxID_CANCEL); }),
              0);
    ExpectSameWall(wall, before);
    EXPECT_EQ(outcome(message), Nerova::EntryOutcome::Failed);
    EXPECT_NE(message.find("a database operation failed"), std::string::npos) << message;
    EXPECT_NE(message.find("table"), std::string::npos) << message;
}

TEST_F(EntryTest, NamesPreselectTheMaterialButNoConstruction)
{
    DialogScript script;
    CString selected;
    script.ExpectDialog("material browser", RunModal(
                                                [&](wxDialog* dlg)
                                                {
                                                    selected = SelectedTreeText(dlg);
                                                    Press(dlg, wxID_OK);
                                                }));
    m_lib.ShowTimberingDlgByNames("砂浆和砌体", "水泥砂浆");
    EXPECT_EQ(selected, CString("水泥砂浆"));

    script.ExpectDialog("construction browser", RunModal(
                                                    [&](wxDialog* dlg)
                                                    {
                                                        selected = SelectedTreeText(dlg);
                                                        Press(dlg, wxID_CANCEL);
                                                    }));
    m_lib.ShowBSDlgByNames("粘土砖墙", kBrick);
    EXPECT_EQ(CategoryId(selected), 0) << selected;
    EXPECT_EQ(CodeId(selected), 0) << selected;
}

TEST_F(EntryTest, LoadingTwiceRegistersOnceAndUnloadingLeavesNoRegistration)
{
    m_lib.Unload();
    const size_t before = Nerova::GetResourceModuleChain().size();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::string error;
        ASSERT_TRUE(m_lib.Load(ENVCAT_LIBRARY, error)) << error;
        EXPECT_EQ(Nerova::GetResourceModuleChain().size(), before + 1);
        // The dialogs find their templates (a missing one would fail the modal run).
        DialogScript script;
        EXPECT_EQ(Run(
                      script, [&] { return m_lib.ShowTimberingDlg(); },
                      [](wxDialog* dlg) { Press(dlg, wxID_CANCEL); }),
                  1);
        EXPECT_EQ(Nerova::GetResourceModuleChain().size(), before + 1);
        m_lib.Unload();
        EXPECT_EQ(Nerova::GetResourceModuleChain().size(), before);
        // Really unmapped, not kept resident.
        EXPECT_EQ(dlopen(ENVCAT_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

TEST_F(EntryTest, ALoadBeforeTheApplicationRegistersOnTheFirstCall)
{
    m_lib.Unload();
    const size_t before = Nerova::GetResourceModuleChain().size();
    wxAppConsole* app = wxAppConsole::GetInstance();
    wxApp::SetInstance(nullptr);
    std::string error;
    const bool loaded = m_lib.Load(ENVCAT_LIBRARY, error);
    wxApp::SetInstance(app);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(Nerova::GetResourceModuleChain().size(), before);
    DialogScript script;
    EXPECT_EQ(Run(
                  script, [&] { return m_lib.ShowBSDlg(); },
                  [](wxDialog* dlg) { Press(dlg, wxID_CANCEL); }),
              1);
    EXPECT_EQ(Nerova::GetResourceModuleChain().size(), before + 1);
}
} // namespace
