#include "NumericLocale.h"

Nerova::CNumericLocaleScope::CNumericLocaleScope()
{
    // The thread's own locale while the scope lasts, starting as the one it used, with
    // only its numeric part set to C.
    m_previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    m_previousNumeric = numeric ? numeric : "C";
    std::setlocale(LC_NUMERIC, "C");
}

Nerova::CNumericLocaleScope::~CNumericLocaleScope()
{
    std::setlocale(LC_NUMERIC, m_previousNumeric.c_str());
    _configthreadlocale(m_previousMode);
}
