#pragma once
// Precompiled header of the wx-heavy targets.

#include <wx/grid.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/tooltip.h>
#include <wx/treectrl.h>
#include <wx/wx.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
