#pragma once
// The section drawing of a construction in the dialogs' picture controls: shown when the
// construction has no demo picture of its own (nor its type's), and opened at full size
// in the picture viewer when the user clicks it.

#include "CPictureCtrl.h"
#include "CQVWallData.h"

#include <wx/image.h>
#include <wx/window.h>

#include <vector>

namespace envcat
{
// The drawing of an evaluated wall as an image of about the given size. A layer's
// material is the one its layer object carries, or materialIds[i] when given.
wxImage SectionPictureImage(const CQVWallData& wall, const std::vector<long>* materialIds,
                            const wxSize& size);

// Shows the drawing in the control, at the control's size.
void ShowSectionPicture(CPictureCtrl* control, const CQVWallData& wall,
                        const std::vector<long>* materialIds);

// Opens the picture viewer on the drawing at full size (1000 px wide), through a
// private temporary PNG that is removed when the viewer closes.
void ViewSectionPicture(const CQVWallData& wall, const std::vector<long>* materialIds);
} // namespace envcat
