#include "HostFrame.h"

#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiStuffListDlg.h"
#include "DialogResources.h"
#include "QvUiResources.h"
#include "QvUiText.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace envcat::host
{
namespace
{
enum
{
    ID_MATERIAL_CATALOG = wxID_HIGHEST + 1,
    ID_PICK_MATERIAL,
};

const char* const kCaptions[] = {"名称", "ID", "干密度(kg/m^3)", "导热系数(W/m*K)",
                                 "比热容(kJ/kg*K)"};
} // namespace

HostFrame::HostFrame(const CString& dbUri)
    : wxFrame(nullptr, wxID_ANY, Nerova::ToWx("envcat 演示主机"), wxDefaultPosition,
              wxSize(520, 300))
{
    SetIcon(Nerova::LoadQVIcon(IDI_QV_MATERIALDLG));
    auto* catalog = new wxMenu;
    catalog->Append(ID_MATERIAL_CATALOG, Nerova::ToWx("材质库…"));
    catalog->Append(ID_PICK_MATERIAL, Nerova::ToWx("选择材质…"));
    catalog->AppendSeparator();
    catalog->Append(wxID_EXIT, Nerova::ToWx("退出"));
    auto* bar = new wxMenuBar;
    bar->Append(catalog, Nerova::ToWx("材质"));
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnMaterialCatalog(); }, ID_MATERIAL_CATALOG);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPickMaterial(); }, ID_PICK_MATERIAL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);

    auto* panel = new wxPanel(this);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(new wxStaticText(panel, wxID_ANY, Nerova::ToWx("选择的材质")), 0, wxALL, 10);
    auto* grid = new wxFlexGridSizer(2, 8, 16);
    for (int i = 0; i < 5; ++i)
    {
        grid->Add(new wxStaticText(panel, wxID_ANY, Nerova::ToWx(kCaptions[i])));
        m_values[i] = new wxStaticText(panel, wxID_ANY, wxString());
        grid->Add(m_values[i]);
    }
    outer->Add(grid, 0, wxLEFT | wxRIGHT, 20);
    outer->Add(new wxStaticText(
                   panel, wxID_ANY,
                   Nerova::ToWx(FormatString("材质库: %s", Tavrel::RedactUri(dbUri).c_str()))),
               0, wxALL, 10);
    panel->SetSizer(outer);
    ShowPicked();
}

void HostFrame::OnMaterialCatalog()
{
    CQVContextResourceOverride resources(Nerova::GetDialogsResourceModule());
    CQvUiStuffListDlg dlg(nullptr);
    dlg.DoModal();
}

void HostFrame::OnPickMaterial()
{
    CQVContextResourceOverride resources(Nerova::GetDialogsResourceModule());
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timb.ReadData(m_picked.GetStuffID(), nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    CQVMateralData picked = m_picked;
    dlg.AttachData(&picked);
    if (dlg.DoModal() == 1)
    {
        m_picked = picked;
        m_bHasPick = true;
        ShowPicked();
    }
}

void HostFrame::ShowPicked()
{
    if (!m_bHasPick)
    {
        m_values[0]->SetLabel(Nerova::ToWx("（尚未选择材质）"));
        for (int i = 1; i < 5; ++i)
            m_values[i]->SetLabel(wxString());
    }
    else
    {
        m_values[0]->SetLabel(Nerova::ToWx(m_picked.GetStuffName()));
        m_values[1]->SetLabel(wxString::Format("%ld", m_picked.GetStuffID()));
        m_values[2]->SetLabel(Nerova::ToWx(FormatString("%g", m_picked.GetGMD())));
        m_values[3]->SetLabel(Nerova::ToWx(FormatString("%0.3f", m_picked.GetDrXs())));
        m_values[4]->SetLabel(Nerova::ToWx(FormatString("%0.3f", m_picked.GetBRr())));
    }
    Layout();
}

bool HostFrame::SaveScreenshot(const std::string& path)
{
    // The client area: GTK draws the menu bar in a window of its own.
    const wxSize size = GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC mem(shot);
        wxClientDC source(this);
        mem.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    return shot.ConvertToImage().SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_PNG);
}
} // namespace envcat::host
