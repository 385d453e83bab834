// The library's file chooser asked for a file to write: "保存", a new name taken as it
// is, an existing file replaced only when the user agrees.

#include "GuiTest.h"
#include "QVMessage.h"
#include "QvUiServices.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filectrl.h>
#include <wx/generic/filectrlg.h>

#include <cstdio>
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

TEST(FileSaveChooserTest, ANewNameIsTakenAndAnExistingFileOnlyWhenTheUserAgrees)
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
} // namespace
