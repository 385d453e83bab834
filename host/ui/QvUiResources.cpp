#include "QvUiResources.h"

#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/log.h>

namespace
{
struct IconDef
{
    int id;
    const char* art;   // the platform's stock picture, when it has one
    unsigned long rgb; // colour of the drawn icon otherwise
};

const IconDef kIcons[] = {
    {IDI_QV_ADD, wxART_PLUS, 0x2E8B57},
    {IDI_QV_MODIFY, wxART_EDIT, 0x1E6FD9},
    {IDI_QV_DELETE, wxART_DELETE, 0xC0392B},
    {IDI_QV_COPY, wxART_COPY, 0x7D3C98},
    {IDI_QV_CALCULATE, wxART_EXECUTABLE_FILE, 0xD68910},
    {IDI_QV_MATERIAL, wxART_LIST_VIEW, 0x148F77},
    {IDI_QV_MATERIALDLG, wxART_LIST_VIEW, 0x148F77},
    {IDI_QV_BSDLG, wxART_REPORT_VIEW, 0x1A5276},
};

wxIcon DrawnIcon(unsigned long rgb, int size)
{
    wxBitmap bmp(size, size, 32);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxColour colour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
        dc.SetBrush(wxBrush(colour));
        dc.SetPen(wxPen(colour.ChangeLightness(60)));
        dc.DrawRoundedRectangle(1, 1, size - 2, size - 2, size / 5.0);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bmp);
    return icon;
}
} // namespace

wxIcon Nerova::LoadQVIcon(int id, int size)
{
    const IconDef* def = &kIcons[sizeof kIcons / sizeof kIcons[0] - 1];
    for (const IconDef& d : kIcons)
    {
        if (d.id == id)
            def = &d;
    }
    {
        wxLogNull quiet;
        const wxIcon stock = wxArtProvider::GetIcon(def->art, wxART_OTHER, wxSize(size, size));
        if (stock.IsOk())
            return stock;
    }
    return DrawnIcon(def->rgb, size);
}
