#include "PictureJpeg.h"

#include "CPictureEx.h"
#include "SystemCalls.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <fstream>
#include <iterator>

bool envcat::ReadPictureAsJpeg(const CString& path, std::string& jpeg)
{
    std::ifstream file(Nerova::sys::PathOf(path), std::ios::binary);
    if (!file)
        return false;
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    if (file.bad() || bytes.empty())
        return false;
    CPictureEx::EnsureImageHandlers();
    wxLogNull quiet; // an unreadable file is reported by the caller, not by a log window
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return false;
    wxMemoryInputStream probe(bytes.data(), bytes.size());
    if (wxImage::FindHandler(wxBITMAP_TYPE_JPEG)->CanRead(probe))
    {
        jpeg = bytes;
        return true;
    }
    if (image.HasAlpha())
    {
        unsigned char* rgb = image.GetData();
        const unsigned char* alpha = image.GetAlpha();
        const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
        for (long i = 0; i < pixels; ++i)
            for (int c = 0; c < 3; ++c)
                rgb[3 * i + c] = static_cast<unsigned char>(
                    (rgb[3 * i + c] * alpha[i] + 255 * (255 - alpha[i])) / 255);
        image.ClearAlpha();
    }
    image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_JPEG))
        return false;
    jpeg.resize(out.GetSize());
    out.CopyTo(jpeg.data(), jpeg.size());
    return !jpeg.empty();
}
