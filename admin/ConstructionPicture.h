#pragma once
// Which demo picture stands for a construction: its own picture, else its type's
// picture, else none (the caller then draws the section from the layers).

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CString.h"

namespace envcat
{
// The file to show for the construction: a picture chosen but not yet saved when
// `chosen` is not empty (it replaces both stored pictures), else the construction's
// own picture when its file exists, else the type's picture when its file exists.
// "" when no such file exists.
CString PictureToShow(CQVBSDataAdmin& admin, CQVBSType& type, CQVBSCode& code,
                      const CString& chosen = CString());
} // namespace envcat
