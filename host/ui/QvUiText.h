#pragma once
// Conversions between the host's narrow UTF-8 text and wx strings. Never through the
// C locale: wxGTK keeps the process in it, and a narrow literal would come out empty.

#include "CString.h"

#include <wx/string.h>

namespace Nerova
{
inline wxString ToWx(const std::string& s)
{
    return wxString::FromUTF8(s.data(), s.size());
}

inline wxString ToWx(const char* s)
{
    return wxString::FromUTF8(s ? s : "");
}

inline CString FromWx(const wxString& s)
{
    const wxScopedCharBuffer utf8 = s.utf8_str();
    return CString(utf8.data(), utf8.length());
}
} // namespace Nerova
