#include "HostFrame.h"

#include "InterchangeMenu.h"

#include "ADORecordset.h"
#include "AtomicFile.h"
#include "CQVCrXs.h"
#include "CQVDBGlobalSetting.h"
#include "DisplayText.h"
#include "QVMessage.h"
#include "QvUiResources.h"
#include "QvUiText.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include <algorithm>

namespace envcat::host
{
namespace
{
enum
{
    ID_BS_CATALOG = wxID_HIGHEST + 1,
    ID_PICK_BS,
    ID_PICK_BS_CATEGORY,
    ID_MATERIAL_CATALOG,
    ID_PICK_MATERIAL,
};

const char* const kWallCaptions[] = {"名称",
                                     "ID",
                                     "传热系数(夏)(W/㎡·K)",
                                     "传热系数(冬)(W/㎡·K)",
                                     "传热系数(内)(W/㎡·K)",
                                     "传热衰减",
                                     "传热延迟(h)"};
const char* const kMaterialCaptions[] = {"名称", "ID", "干密度(kg/m^3)", "导热系数(W/m*K)",
                                         "比热容(kJ/kg*K)"};

wxStaticText* AddRow(wxWindow* parent, wxSizer* grid, const char* caption)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, Nerova::ToWx(caption)));
    auto* value = new wxStaticText(parent, wxID_ANY, wxString());
    grid->Add(value);
    return value;
}
} // namespace

CategoryChooser::CategoryChooser(wxWindow* parent, const wxArrayString& names)
    : wxSingleChoiceDialog(parent, Nerova::ToWx("大类:"), Nerova::ToWx("按大类选择"), names)
{
    // The stock labels follow the loaded translations; the host's are Chinese always.
    const std::pair<int, const char*> labels[] = {{wxID_OK, "确定"}, {wxID_CANCEL, "取消"}};
    for (const auto& [id, label] : labels)
    {
        if (wxWindow* button = FindWindow(id))
            button->SetLabel(Nerova::ToWx(label));
    }
}

bool LoadToolkitTranslations()
{
    auto* translations = new wxTranslations;
    translations->SetLanguage("zh_CN");
    const bool found = translations->AddStdCatalog();
    wxTranslations::Set(translations);
    return found;
}

std::vector<std::pair<int, CString>> ReadCategories()
{
    std::vector<std::pair<int, CString>> rows;
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::CADODatabase* db = settings->GetLoadParamDatabase();
    Tavrel::CADORecordset rs;
    if (!db ||
        !rs.OpenSql(db, "select ID, Name from " + settings->GetBSDaLeiTableName() + " order by ID",
                    0, {}))
        return rows;
    if (rs.IsEOF())
        return rows;
    do
    {
        int id = 0;
        CString name;
        if (!rs.ReadField("ID", id))
            return {};
        rs.ReadField("Name", name);
        rows.emplace_back(id, name);
    } while (rs.NextRow());
    return rows;
}

long FirstConstructionId()
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::CADODatabase* db = settings->GetLoadParamDatabase();
    Tavrel::CADORecordset rs;
    int id = 0;
    if (db &&
        rs.OpenSql(db, "select ID from " + settings->GetBSCodeTableName() + " order by ID LIMIT 1",
                   0, {}) &&
        !rs.IsEOF())
        rs.ReadField("ID", id);
    return id;
}

HostFrame::HostFrame(EnvcatLibrary& library, const std::string& databaseUri)
    : wxFrame(nullptr, wxID_ANY, Nerova::ToWx("envcat 演示主机"), wxDefaultPosition,
              wxSize(640, 560)),
      m_library(library)
{
    SetIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG));
    // The host's wall: the default surface coefficients, no construction yet.
    const CQVCrXs crXs;
    m_wall.SetWHrXsData(crXs.GetWHrXs(), false);
    m_wall.SetDjWHrXsData(crXs.GetDjWHrXs(), false);
    m_wall.SetNHrXsData(crXs.GetNHrXs(), false);

    auto* catalog = new wxMenu;
    catalog->Append(ID_BS_CATALOG, Nerova::ToWx("围护结构库…"));
    catalog->Append(ID_PICK_BS, Nerova::ToWx("选择围护结构…"));
    catalog->Append(ID_PICK_BS_CATEGORY, Nerova::ToWx("按大类选择…"));
    catalog->AppendSeparator();
    catalog->Append(ID_MATERIAL_CATALOG, Nerova::ToWx("材质库…"));
    catalog->Append(ID_PICK_MATERIAL, Nerova::ToWx("选择材质…"));
    catalog->AppendSeparator();
    AddInterchangeItems(this, catalog, library.Path());
    catalog->AppendSeparator();
    catalog->Append(wxID_EXIT, Nerova::ToWx("退出"));
    auto* bar = new wxMenuBar;
    bar->Append(catalog, Nerova::ToWx("目录"));
    SetMenuBar(bar);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnConstructionCatalog(); }, ID_BS_CATALOG);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPickConstruction(); }, ID_PICK_BS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPickByCategory(); }, ID_PICK_BS_CATEGORY);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnMaterialCatalog(); }, ID_MATERIAL_CATALOG);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnPickMaterial(); }, ID_PICK_MATERIAL);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);

    auto* panel = new wxPanel(this);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    m_database = new wxStaticText(
        panel, wxID_ANY,
        Nerova::ToWx(FormatString("数据库: %s", Tavrel::RedactUri(databaseUri).c_str())));
    outer->Add(m_database, 0, wxALL, 10);

    outer->Add(new wxStaticText(panel, wxID_ANY, Nerova::ToWx("选择的围护结构")), 0,
               wxLEFT | wxRIGHT | wxTOP, 10);
    auto* wallGrid = new wxFlexGridSizer(2, 4, 16);
    for (int i = 0; i < 7; ++i)
        m_wallValues[i] = AddRow(panel, wallGrid, kWallCaptions[i]);
    outer->Add(wallGrid, 0, wxLEFT | wxRIGHT | wxTOP, 20);
    m_layers = new wxListCtrl(panel, wxID_ANY, wxDefaultPosition, wxSize(-1, 130),
                              wxLC_REPORT | wxLC_SINGLE_SEL);
    m_layers->AppendColumn(Nerova::ToWx("材质名称(外-内)"), wxLIST_FORMAT_LEFT, 220);
    m_layers->AppendColumn(Nerova::ToWx("厚度(mm)"), wxLIST_FORMAT_RIGHT, 100);
    m_layers->AppendColumn(Nerova::ToWx("导热修正系数"), wxLIST_FORMAT_RIGHT, 120);
    outer->Add(m_layers, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 20);

    outer->Add(new wxStaticText(panel, wxID_ANY, Nerova::ToWx("选择的材质")), 0,
               wxLEFT | wxRIGHT | wxTOP, 10);
    auto* materialGrid = new wxFlexGridSizer(2, 4, 16);
    for (int i = 0; i < 5; ++i)
        m_materialValues[i] = AddRow(panel, materialGrid, kMaterialCaptions[i]);
    outer->Add(materialGrid, 0, wxALL, 20);
    panel->SetSizer(outer);
    ShowPickedWall();
    ShowPickedMaterial();
    const wxSize best = outer->ComputeFittingClientSize(this);
    SetClientSize(wxSize(std::max(best.x, 640), best.y));
}

wxString HostFrame::GetDatabaseText() const
{
    return m_database->GetLabel();
}

wxString HostFrame::GetWallText(int row) const
{
    return row >= 0 && row < 7 ? m_wallValues[row]->GetLabel() : wxString();
}

void HostFrame::OnConstructionCatalog()
{
    m_library.ShowBSDlg();
}

int HostFrame::OnPickConstruction(long bscId)
{
    CQVWallData wall = m_wall;
    const int result = m_library.ShowBSDlgByBSCId(bscId ? bscId : m_wall.BSCId, wall);
    if (result == 1)
    {
        m_wall = wall;
        m_bHasWall = true;
        ShowPickedWall();
    }
    return result;
}

void HostFrame::OnPickByCategory()
{
    const std::vector<std::pair<int, CString>> categories = ReadCategories();
    if (categories.empty())
    {
        Nerova::ShowMessage("无法读取围护结构大类。", Nerova::MessageIcon::Stop,
                            Nerova::MessageButtons::Ok, "按大类选择");
        return;
    }
    wxArrayString names;
    for (const auto& c : categories)
        names.Add(Nerova::ToWx(c.second));
    CategoryChooser choose(this, names);
    if (choose.ShowModal() != wxID_OK)
        return;
    CQVWallData wall = m_wall;
    if (m_library.ShowBSDlgByBSCIdEx(0, wall, categories[choose.GetSelection()].first) == 1)
    {
        m_wall = wall;
        m_bHasWall = true;
        ShowPickedWall();
    }
}

void HostFrame::OnMaterialCatalog()
{
    m_library.ShowTimberingDlg();
}

int HostFrame::OnPickMaterial()
{
    CQVMateralData picked = m_material;
    const int result = m_library.ShowTimberingDlgById(m_material.GetStuffID(), picked);
    if (result == 1)
    {
        m_material = picked;
        m_bHasMaterial = true;
        ShowPickedMaterial();
    }
    return result;
}

void HostFrame::ShowPickedWall()
{
    m_layers->DeleteAllItems();
    if (!m_bHasWall)
    {
        m_wallValues[0]->SetLabel(Nerova::ToWx("（尚未选择围护结构）"));
        for (int i = 1; i < 7; ++i)
            m_wallValues[i]->SetLabel(wxString());
    }
    else if (m_wall.Name.empty())
    {
        m_wallValues[0]->SetLabel(Nerova::ToWx("（未选择任何围护结构）"));
        m_wallValues[1]->SetLabel(wxString::Format("%d", m_wall.BSCId));
        for (int i = 2; i < 7; ++i)
            m_wallValues[i]->SetLabel(wxString());
    }
    else
    {
        const double values[] = {m_wall.WallCharacter.CrXs, m_wall.DjCrXs, m_wall.NCrXs,
                                 m_wall.WallCharacter.CrSj, m_wall.WallCharacter.CrYc};
        const int decimals[] = {2, 2, 2, 2, 1};
        m_wallValues[0]->SetLabel(Nerova::ToWx(m_wall.Name));
        m_wallValues[1]->SetLabel(wxString::Format("%d", m_wall.BSCId));
        for (int i = 0; i < 5; ++i)
            m_wallValues[i + 2]->SetLabel(Nerova::ToWx(Nerova::DblToStr(values[i], decimals[i])));
        const CQVArray<CQVTimberingData> layers = m_wall.GetTimbering();
        for (int i = 0; i < layers.GetSize(); ++i)
        {
            const long row = m_layers->InsertItem(i, Nerova::ToWx(layers[i].GetStuffName()));
            m_layers->SetItem(row, 1,
                              Nerova::ToWx(Nerova::DblToStr(layers[i].GetThick() * 1000, 2)));
            m_layers->SetItem(row, 2, Nerova::ToWx(Nerova::DblToStr(layers[i].GetDrXsXz(), 2)));
        }
    }
    Layout();
}

void HostFrame::ShowPickedMaterial()
{
    if (!m_bHasMaterial)
    {
        m_materialValues[0]->SetLabel(Nerova::ToWx("（尚未选择材质）"));
        for (int i = 1; i < 5; ++i)
            m_materialValues[i]->SetLabel(wxString());
    }
    else
    {
        m_materialValues[0]->SetLabel(Nerova::ToWx(m_material.GetStuffName()));
        m_materialValues[1]->SetLabel(wxString::Format("%ld", m_material.GetStuffID()));
        m_materialValues[2]->SetLabel(Nerova::ToWx(Nerova::DblToFullStr(m_material.GetGMD())));
        m_materialValues[3]->SetLabel(Nerova::ToWx(Nerova::DblToFullStr(m_material.GetDrXs())));
        m_materialValues[4]->SetLabel(Nerova::ToWx(Nerova::DblToFullStr(m_material.GetBRr())));
    }
    Layout();
}

bool HostFrame::SaveScreenshot(wxWindow* window, const std::string& path)
{
    // The client area: GTK draws a frame's menu bar in a window of its own.
    const wxSize size = window->GetClientSize();
    wxBitmap shot(size.x, size.y, 24);
    {
        wxMemoryDC mem(shot);
        wxClientDC source(window);
        mem.Blit(0, 0, size.x, size.y, &source, 0, 0);
    }
    // A failed save is reported by the false result; wx's own log box would wait for a
    // hand that a headless run never gives.
    wxLogNull quiet;
    wxMemoryOutputStream png;
    if (!shot.ConvertToImage().SaveFile(png, wxBITMAP_TYPE_PNG))
        return false;
    // Whole or not at all: a full disk keeps the old picture and fails the run.
    std::string bytes(png.GetLength(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    std::string error;
    return Nerova::WriteFileAtomically(path, bytes, error);
}
} // namespace envcat::host
