#include "SectionPicture.h"

#include "CQvUiBSViewPicDlg.h"
#include "QVMessage.h"
#include "QvUiText.h"
#include "SectionRender.h"
#include "SectionSource.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cstdint>
#include <cstring>

namespace envcat
{
wxImage SectionPictureImage(const CQVWallData& wall, const std::vector<long>* materialIds,
                            const wxSize& size)
{
    const drawing::SectionInput input = drawing::SectionFromWall(wall, materialIds);
    const drawing::SectionImage drawn =
        drawing::RenderImage(input, std::max(size.x, 100), std::max(size.y, 60));
    if (drawn.Width <= 0)
        return wxImage();
    // The drawing is opaque 0xAARRGGBB per pixel; wxImage wants RGB bytes.
    wxImage image(drawn.Width, drawn.Height, false);
    unsigned char* rgb = image.GetData();
    for (int y = 0; y < drawn.Height; ++y)
    {
        const unsigned char* row = drawn.Pixels.data() + static_cast<std::size_t>(y) * drawn.Stride;
        for (int x = 0; x < drawn.Width; ++x)
        {
            std::uint32_t pixel;
            std::memcpy(&pixel, row + 4 * x, 4);
            *rgb++ = static_cast<unsigned char>(pixel >> 16);
            *rgb++ = static_cast<unsigned char>(pixel >> 8);
            *rgb++ = static_cast<unsigned char>(pixel);
        }
    }
    return image;
}

void ShowSectionPicture(CPictureCtrl* control, const CQVWallData& wall,
                        const std::vector<long>* materialIds)
{
    if (!control)
        return;
    control->SetImage(SectionPictureImage(wall, materialIds, control->GetClientSize()));
}

void ViewSectionPicture(const CQVWallData& wall, const std::vector<long>* materialIds)
{
    // A new file only this user can read, in the system's temporary folder.
    const wxString file = wxFileName::CreateTempFileName("envcat-section");
    const wxString png = file + ".png";
    const bool moved = !file.empty() && wxRenameFile(file, png, false);
    std::string why;
    const drawing::SectionInput input = drawing::SectionFromWall(wall, materialIds);
    if (!moved || !drawing::WriteSection(input, Nerova::FromWx(png), drawing::SectionFormat::Png,
                                         1000.0, why))
    {
        if (!file.empty())
            wxRemoveFile(moved ? png : file);
        Nerova::ShowMessage("无法生成构造剖面图。", Nerova::MessageIcon::Exclamation);
        return;
    }
    {
        CQvUiBSViewPicDlg viewer(Nerova::FromWx(png), nullptr);
        viewer.DoModal();
    }
    wxRemoveFile(png);
}
} // namespace envcat
