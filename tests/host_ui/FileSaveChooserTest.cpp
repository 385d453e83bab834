// The library's file chooser asked for a file to write: "保存", a new name taken as it
// is, an existing file replaced only when the user agrees; where choosers start.

#include "CQVDBGlobalSetting.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filectrl.h>
#include <wx/generic/filectrlg.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
using envcat::gui::DialogScript;

// Goes to the folder in the chooser's file control, types the name and presses the
// default button.
void ChooseName(wxDialog* chooser, const std::filesystem::path& dir, const std::string& name,
                CString* buttonLabel = nullptr)
{
    wxGenericFileCtrl* files = nullptr;
    for (wxWindow* child : chooser->GetChildren())
        if (auto* f = dynamic_cast<wxGenericFileCtrl*>(child))
            files = f;
    ASSERT_NE(files, nullptr);
    files->SetDirectory(Nerova::ToWx(dir.string()));
    files->SetFilename(Nerova::ToWx(name));
    auto* ok = dynamic_cast<wxButton*>(chooser->FindWindow(wxID_OK));
    ASSERT_NE(ok, nullptr);
    if (buttonLabel)
        *buttonLabel = Nerova::FromWx(ok->GetLabel());
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(ok);
    ok->GetEventHandler()->ProcessEvent(click);
}

// Every test gets its own settings file (the choosers remember their folders there)
// and its own documents and pictures folders, named in the XDG user-dirs file.
class FileSaveChooserTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_home = std::filesystem::temp_directory_path() /
                 ("envcat-chooser-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_home / "docs");
        std::filesystem::create_directories(m_home / "pics");
        std::ofstream(m_home / "user-dirs.dirs")
            << "XDG_DOCUMENTS_DIR=\"" << (m_home / "docs").string() << "\"\n"
            << "XDG_PICTURES_DIR=\"" << (m_home / "pics").string() << "\"\n";
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_config = config ? config : "";
        m_hadConfig = config != nullptr;
        ::setenv("XDG_CONFIG_HOME", m_home.c_str(), 1);
        CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath((m_home / "envcat.ini").string());
    }
    void TearDown() override
    {
        if (m_hadConfig)
            ::setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(m_home);
    }

    std::filesystem::path m_home;
    std::string m_config;
    bool m_hadConfig = false;
};

wxGenericFileCtrl* FilesOf(wxDialog* chooser)
{
    for (wxWindow* child : chooser->GetChildren())
        if (auto* f = dynamic_cast<wxGenericFileCtrl*>(child))
            return f;
    return nullptr;
}

TEST_F(FileSaveChooserTest, ANewNameIsTakenAndAnExistingFileOnlyWhenTheUserAgrees)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("envcat-chooser-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string existing = (dir / "已有.pdf").string();
    std::ofstream(existing) << "x";

    Nerova::FileOpenRequest request;
    request.filter = "PDF 文件(*.pdf)|*.pdf||";
    request.defaultExt = "pdf";
    request.initialFile = "新建.pdf";
    request.save = true;

    {
        DialogScript script;
        CString label;
        script.ExpectDialog("chooser", envcat::gui::RunModal(
                                           [&](wxDialog* d)
                                           {
                                               EXPECT_EQ(Nerova::FromWx(d->GetTitle()),
                                                         CString("保存"));
                                               ChooseName(d, dir, "新建.pdf", &label);
                                           }));
        EXPECT_EQ(Nerova::ShowFileOpenDialog(request), CString((dir / "新建.pdf").string()));
        EXPECT_EQ(label, CString("保存"));
    }
    {
        // Replacing: refused first (the chooser stays open), then agreed to.
        DialogScript script;
        bool openAfterRefusal = false;
        script.ExpectDialog(
            "chooser", envcat::gui::RunModal(
                           [&](wxDialog* d)
                           {
                               const CString question = "文件已存在，是否替换？\r\n" + existing;
                               script.ExpectMessage(question, Nerova::MessageIcon::Question,
                                                    Nerova::MessageButtons::OkCancel,
                                                    Nerova::IDCANCEL);
                               ChooseName(d, dir, "已有.pdf");
                               openAfterRefusal = d->IsModal();
                               script.ExpectMessage(question, Nerova::MessageIcon::Question,
                                                    Nerova::MessageButtons::OkCancel, Nerova::IDOK);
                               ChooseName(d, dir, "已有.pdf");
                           }));
        EXPECT_EQ(Nerova::ShowFileOpenDialog(request), CString(existing));
        EXPECT_TRUE(openAfterRefusal);
    }
    std::filesystem::remove_all(dir);
}

// Choosers once opened in the process's working folder. They start in the documents
// folder (the picture chooser in the pictures folder), and then where the last chooser
// of their kind ended; a name typed without extension gets the chosen filter's.
TEST_F(FileSaveChooserTest, ChoosersStartInTheUsersFoldersThenWhereTheLastOneEnded)
{
    const std::filesystem::path other = m_home / "elsewhere";
    std::filesystem::create_directories(other);
    std::ofstream(other / "wall.jpg") << "x";
    struct Seen
    {
        std::string start;
        wxSize size;
    };
    // Opens a chooser, notes its folder and size, and types `typed` into its name
    // field, then Enter.
    const auto choose = [&](Nerova::FileOpenRequest request, const std::string& typed, Seen& seen)
    {
        DialogScript script;
        script.ExpectDialog("chooser", envcat::gui::RunModal(
                                           [&](wxDialog* d)
                                           {
                                               seen.start = Nerova::FromWx(
                                                   FilesOf(d)->GetFileList()->GetDir());
                                               seen.size = d->GetSize();
                                               if (request.save)
                                                   FilesOf(d)->SetFilterIndex(1);
                                               envcat::gui::ClickWindow(d, wxPoint(20, 20));
                                               wxWindow* name = wxWindow::FindFocus();
                                               ASSERT_NE(name, nullptr);
                                               envcat::gui::ClickWindow(name);
                                               envcat::gui::TypeText(typed.c_str());
                                               envcat::gui::PressEnter();
                                               if (d->IsModal())
                                               {
                                                   ADD_FAILURE() << "Enter did not choose";
                                                   d->EndModal(wxID_CANCEL);
                                               }
                                           }));
        return Nerova::ShowFileOpenDialog(request);
    };

    Nerova::FileOpenRequest save;
    save.filter = "JSON(*.json)|*.json|EnergyPlus IDF(*.idf)|*.idf||";
    save.defaultExt = "json";
    save.save = true;
    Nerova::FileOpenRequest picture;
    picture.filter = "JPEG(*.jpg)|*.jpg||";
    picture.folder = Nerova::ChooserFolder::Pictures;

    Seen first, second, pictureFirst, pictureSecond;
    EXPECT_EQ(choose(save, (other / "out").string(), first), CString((other / "out.idf").string()))
        << "the chosen filter's extension";
    EXPECT_EQ(choose(save, "again.json", second), CString((other / "again.json").string()));
    EXPECT_EQ(choose(picture, (other / "wall.jpg").string(), pictureFirst),
              CString((other / "wall.jpg").string()));
    EXPECT_EQ(choose(picture, "wall.jpg", pictureSecond), CString((other / "wall.jpg").string()));

    EXPECT_EQ(first.start, (m_home / "docs").string());
    EXPECT_EQ(second.start, other.string()) << "where the last chooser of its kind ended";
    EXPECT_EQ(pictureFirst.start, (m_home / "pics").string());
    EXPECT_EQ(pictureSecond.start, other.string());
    EXPECT_LE(first.size.x, 1366);
    EXPECT_LE(first.size.y, 768 - 60) << "fits a small screen with a panel and a caption";
}
} // namespace
