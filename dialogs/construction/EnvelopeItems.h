#pragma once
// The construction editor's "外表面与热桥" items: the outer surface's solar absorptance
// ρs (empty: none) with its source, and the linear thermal bridges in one line ("类型,
// ψ, l/A, 来源; …"), text items of its property grid bound to the texts here.
// EnvelopeGrid.h builds, fills and reads them.

#include "CString.h"

class wxPGProperty;

namespace envcat
{
struct EnvelopeItems
{
    wxPGProperty* absorptance = nullptr;
    wxPGProperty* absorptanceSource = nullptr;
    wxPGProperty* bridges = nullptr;
    CString Absorptance, AbsorptanceSource, Bridges; // bound to the items
    // The construction's rows were read: what the items hold may be saved.
    bool read = false;
};
} // namespace envcat
