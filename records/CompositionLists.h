#pragma once
// The stored layer lists of a composition (material ids, thicknesses, correction
// factors) read as numbers.

#include "CString.h"

#include <vector>

// The one reader of the stored lists, used by MakeArray and by the catalog's export.
// Each element, blanks around it aside, must be a whole number (ids) or a plain decimal
// number (Nerova::ParsePlainDecimal); one that is not reads as atoi and atof take it
// (the longest leading number, 0 when none), and the result says
// which ("the thickness 'inf' of layer 2 is not a number"). Empty when every element is
// a number.
CString ReadIdList(const CString& tIdS, std::vector<int>& ids);
CString ReadNumberList(const CString& text, const char* what, std::vector<double>& values);
// All three lists: why they are damaged data (no layers, lists of different lengths, an
// element that is not a number), or empty when they are sound. Whether the materials
// exist is not looked at.
CString ReadCompositionLists(const CString& tIdS, const CString& houDuS, const CString& xzXsS,
                             std::vector<int>& ids, std::vector<double>& thick,
                             std::vector<double>& factors);
