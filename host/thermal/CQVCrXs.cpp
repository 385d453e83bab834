#include "CQVCrXs.h"

void CQVCrXs::Init()
{
    m_values[0] = kDefaultOuterSummer;
    m_values[1] = kDefaultOuterWinter;
    m_values[2] = kDefaultInner;
    for (int i = 3; i < kCount; ++i)
        m_values[i] = 0.0;
}
