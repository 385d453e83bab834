#include "NumericLocale.h"

Nerova::CNumericLocaleScope::CNumericLocaleScope()
{
    // A copy of what the thread uses now (the process's locale unless the host set a
    // thread locale), with only its numeric part replaced.
    const locale_t copy = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (copy == static_cast<locale_t>(nullptr))
        return;
    m_own = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (m_own == static_cast<locale_t>(nullptr))
    {
        freelocale(copy);
        return;
    }
    m_previous = uselocale(m_own);
}

Nerova::CNumericLocaleScope::~CNumericLocaleScope()
{
    if (m_own == static_cast<locale_t>(nullptr))
        return;
    uselocale(m_previous);
    freelocale(m_own);
}
