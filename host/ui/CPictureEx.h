#pragma once
// A picture loaded from a file (JPEG, also PNG and BMP), measured and drawn by
// CPictureCtrl. A file that cannot be read leaves the picture empty (0 × 0), quietly.

#include "CString.h"

#include <wx/bitmap.h>
#include <wx/image.h>

class CPictureEx
{
public:
    // Makes sure wx can read and write the picture formats the catalog stores (JPEG, and
    // PNG which a picture may come in as); call before any wxImage load or save.
    static void EnsureImageHandlers();

    bool Load(const CString& path);
    // Holds a picture made in memory (a drawing).
    void SetImage(const wxImage& image) { m_image = image; }
    void Release();
    bool IsLoaded() const { return m_image.IsOk(); }
    // Natural size in pixels; 0 × 0 when nothing is loaded.
    wxSize GetImageSize() const;
    const wxImage& GetImage() const { return m_image; }
    // The picture as a bitmap, scaled to `size` when it is given.
    wxBitmap GetBitmap(const wxSize& size = wxDefaultSize) const;

private:
    wxImage m_image;
};
