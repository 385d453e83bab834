// libenvcat.so in a host that set nothing up for it: no message handler, no database
// opened. The library puts up its own message boxes when it registers with the host's
// wx application; where it cannot, a question is answered Cancel; and no entry
// function creates a catalog file.

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "EnvcatLibrary.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "HostFrame.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;

const char* const kBrick = "240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)";
const CString kDeleteQuestion = CString("确定要删除该围护结构 \"") + kBrick + "\" 吗?";

// Records the caption and button labels of every message box before the test's
// interceptor answers it.
class BoxRecorder : public wxModalDialogHook
{
public:
    BoxRecorder() { Register(); }
    ~BoxRecorder() override { Unregister(); }

    struct Seen
    {
        CString caption;
        CString ok;
        CString cancel;
    };
    std::vector<Seen> boxes;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            boxes.push_back({Nerova::FromWx(box->GetTitle()), Nerova::FromWx(box->GetOKLabel()),
                             Nerova::FromWx(box->GetCancelLabel())});
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class HostDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/envcat-hostdefaults-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        settings->SetIniPath(m_dir + "/envcat.ini");
        m_uri = "sqlite:" + m_dir + "/catalog.db";
        ASSERT_TRUE(settings->OpenDatabase(m_uri)) << settings->GetLastError();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(settings->GetLoadParamDatabase(), false, error),
                  envcat::InitResult::Created)
            << error;
        // A host that installed no message handler of its own.
        Nerova::SetMessageHandler(nullptr);
        std::string loadError;
        ASSERT_TRUE(m_lib.Load(ENVCAT_LIBRARY, loadError)) << loadError;
    }

    void TearDown() override
    {
        m_lib.Unload();
        CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
        Nerova::InstallWxMessageHandler();
        std::filesystem::remove_all(m_dir);
    }

    static int CodeId(const CString& name)
    {
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        Tavrel::CADORecordset rs;
        int id = 0;
        if (rs.OpenSql(settings->GetLoadParamDatabase(),
                       "select ID from " + settings->GetBSCodeTableName() + " where Name=?", 0,
                       {std::string(name)}) &&
            !rs.IsEOF())
            rs.ReadField("ID", id);
        return id;
    }

    // Opens the picker on the brick wall, clicks 删除 (a box with the question answered
    // Cancel when expectBox) and closes the browser.
    void DeleteInBrowser(DialogScript& script, CString* browserTitle, bool expectBox)
    {
        const int id = CodeId(kBrick);
        ASSERT_GT(id, 0);
        CQVWallData wall;
        script.ExpectDialog("browser", RunModal(
                                           [browserTitle](wxDialog* dlg)
                                           {
                                               *browserTitle = Nerova::FromWx(dlg->GetTitle());
                                               envcat::gui::ClickButton(
                                                   XRCCTRL(*dlg, "IDC_BTN_DEL", wxButton));
                                               envcat::gui::ClickButton(dynamic_cast<wxButton*>(
                                                   wxWindow::FindWindowById(wxID_CANCEL, dlg)));
                                           }));
        if (expectBox)
            script.ExpectMessage(kDeleteQuestion, Nerova::MessageIcon::Exclamation,
                                 Nerova::MessageButtons::OkCancel, Nerova::IDCANCEL);
        EXPECT_EQ(m_lib.ShowBSDlgByBSCId(id, wall), 0);
    }

    std::string m_dir;
    std::string m_uri;
    envcat::host::EnvcatLibrary m_lib;
};

TEST_F(HostDefaultsTest, TheLibraryShowsItsOwnBoxesInAHostThatInstalledNone)
{
    EXPECT_FALSE(Nerova::IsDefaultMessageHandler());
    BoxRecorder recorder;
    DialogScript script;
    CString browserTitle;
    DeleteInBrowser(script, &browserTitle, true);
    EXPECT_EQ(script.Messages(), std::vector<CString>{kDeleteQuestion});
    EXPECT_GT(CodeId(kBrick), 0);
    // Captioned like the browser it belongs to, with Chinese buttons.
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_FALSE(browserTitle.empty());
    EXPECT_EQ(recorder.boxes[0].caption, browserTitle);
    EXPECT_EQ(recorder.boxes[0].ok, CString("确定"));
    EXPECT_EQ(recorder.boxes[0].cancel, CString("取消"));
}

// A box shown while the browser runs belongs to the browser, even when another window
// is the active one (as right after a first box closed): captioned with its title.
TEST_F(HostDefaultsTest, ABoxBelongsToTheModalDialogWhicheverWindowIsActive)
{
    BoxRecorder recorder;
    DialogScript script;
    CString browserTitle;
    wxWindow* activeDuringBox = nullptr;
    CQVWallData wall;
    script.ExpectDialog("browser", RunModal(
                                       [&](wxDialog* dlg)
                                       {
                                           browserTitle = Nerova::FromWx(dlg->GetTitle());
                                           auto* other = new wxFrame(nullptr, wxID_ANY, "other");
                                           other->Show();
                                           other->Raise();
                                           other->SetFocus();
                                           envcat::gui::PumpEvents();
                                           activeDuringBox = wxGetActiveWindow();
                                           Nerova::ShowMessage(kDeleteQuestion,
                                                               Nerova::MessageIcon::Exclamation,
                                                               Nerova::MessageButtons::OkCancel);
                                           other->Destroy();
                                           envcat::gui::ClickButton(dynamic_cast<wxButton*>(
                                               wxWindow::FindWindowById(wxID_CANCEL, dlg)));
                                       }));
    script.ExpectMessage(kDeleteQuestion, Nerova::MessageIcon::Exclamation,
                         Nerova::MessageButtons::OkCancel, Nerova::IDCANCEL);
    EXPECT_EQ(m_lib.ShowBSDlgByBSCId(CodeId(kBrick), wall), 0);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_FALSE(browserTitle.empty());
    EXPECT_EQ(recorder.boxes[0].caption, browserTitle);
    EXPECT_NE(activeDuringBox, nullptr);
}

TEST_F(HostDefaultsTest, WithoutBoxesADeleteIsAnsweredCancelAndTheRowStays)
{
    // The host took the message service back to its default after the library set
    // its boxes up: no box can answer, so the question goes to stderr.
    Nerova::SetMessageHandler(nullptr);
    DialogScript script;
    CString browserTitle;
    testing::internal::CaptureStderr();
    DeleteInBrowser(script, &browserTitle, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_NE(err.find("answered Cancel"), std::string::npos) << err;
    EXPECT_GT(CodeId(kBrick), 0);
}

TEST_F(HostDefaultsTest, ABoxOverNoDialogIsCaptionedInChinese)
{
    BoxRecorder recorder;
    DialogScript script;
    script.ExpectMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, CString(Nerova::kDefaultMessageCaption));
}

TEST_F(HostDefaultsTest, NoEntryFunctionCreatesACatalogFile)
{
    // The settings name a catalog that does not exist, and nothing is open.
    const std::string missing = m_dir + "/never.db";
    ASSERT_TRUE(CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("Database", "URI",
                                                                    ("sqlite:" + missing).c_str()));
    CQVDBGlobalSetting::GetGlobalSetting()->CloseDatabase();
    DialogScript script;
    script.ExpectMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    script.ExpectDialog("material browser",
                        RunModal(
                            [](wxDialog* dlg)
                            {
                                envcat::gui::ClickButton(dynamic_cast<wxButton*>(
                                    wxWindow::FindWindowById(wxID_CANCEL, dlg)));
                            }));
    EXPECT_EQ(m_lib.ShowTimberingDlg(), 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/never.db"));
}
TEST_F(HostDefaultsTest, ACallFromAnotherThreadShowsNothing)
{
    // GTK may be used from the application's main thread only.
    int result = -1;
    testing::internal::CaptureStderr();
    std::thread other([&] { result = m_lib.ShowTimberingDlg(); });
    other.join();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_NE(err.find("libenvcat: ShowTimberingDlg: "), std::string::npos) << err;
}

TEST(HostTranslationsTest, TheToolkitSpeaksChineseAndTheChooserWhateverIsLoaded)
{
    // The demo host's set-up: wx's own texts from its zh_CN catalog.
    ASSERT_TRUE(envcat::host::LoadToolkitTranslations()) << "wx3.2-i18n is not installed";
    EXPECT_EQ(Nerova::FromWx(wxGetTranslation("Cancel")), CString("取消"));
    // Under another language's catalog the chooser's buttons stay Chinese.
    auto* german = new wxTranslations;
    german->SetLanguage("de");
    german->AddStdCatalog();
    wxTranslations::Set(german);
    ASSERT_NE(wxGetTranslation("Cancel"), wxString("Cancel")) << "no German catalog to try";
    wxArrayString names;
    names.Add(Nerova::ToWx("外墙"));
    {
        envcat::host::CategoryChooser chooser(nullptr, names);
        EXPECT_EQ(Nerova::FromWx(chooser.GetTitle()), CString("按大类选择"));
        EXPECT_EQ(Nerova::FromWx(chooser.FindWindow(wxID_OK)->GetLabel()), CString("确定"));
        EXPECT_EQ(Nerova::FromWx(chooser.FindWindow(wxID_CANCEL)->GetLabel()), CString("取消"));
    }
    wxTranslations::Set(nullptr);
}
} // namespace
