#pragma once
// Precompiled header of the wx-heavy targets.

#include <wx/wx.h>
#include <wx/grid.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/advprops.h>
#include <wx/treectrl.h>
#include <wx/xrc/xmlres.h>
#include <wx/tooltip.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
