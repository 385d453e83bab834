#pragma once
// Numbers in the C form inside the library's calls. A host may have turned on its
// user's locale (wxLocale with the default language, setlocale(LC_ALL, "")); where
// that locale writes decimal commas, printf would write "0,5" and strtod stop at a
// point, and the catalog's comma-separated layer lists, its files and its coefficients
// would come out wrong. While a CNumericLocaleScope lives, the calling thread reads and
// writes numbers with a decimal point and no grouping; everything else of the thread's
// locale (its character set, its messages) stays as it was, and the host's form is back
// when the scope ends.

#include <clocale>
#include <locale.h>
#include <string>

namespace Nerova
{
class CNumericLocaleScope
{
public:
    CNumericLocaleScope();
    ~CNumericLocaleScope();
    CNumericLocaleScope(const CNumericLocaleScope&) = delete;
    CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

private:
#ifdef _WIN32
    // Windows has no locale_t: the thread gets a locale of its own for the scope
    // (NumericLocaleWindows.cpp).
    int m_previousMode = 0;
    std::string m_previousNumeric;
#else
    locale_t m_previous = static_cast<locale_t>(nullptr);
    locale_t m_own = static_cast<locale_t>(nullptr);
#endif
};
} // namespace Nerova
