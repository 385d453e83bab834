#pragma once
// Icons of the host's resources.

#include <wx/icon.h>

// Icon numbers of the host.
enum QvIconId
{
    IDI_QV_ADD = 2001,
    IDI_QV_MODIFY = 2002,
    IDI_QV_DELETE = 2003,
    IDI_QV_COPY = 2004,
    IDI_QV_CALCULATE = 2005,
    IDI_QV_MATERIAL = 2006,
    IDI_QV_MATERIALDLG = 2007, // the material browser's dialog icon
    IDI_QV_BSDLG = 2008,       // the construction dialogs' icon
};

namespace Nerova
{
// The host's icon `id` at `size` pixels (16 for buttons, 32 for dialogs). Unknown ids
// give the application icon. Never an invalid icon.
wxIcon LoadQVIcon(int id, int size = 32);
} // namespace Nerova
