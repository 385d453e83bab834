#include "ThermalBridges.h"

#include <cmath>

namespace envcat
{
AverageCoefficient AverageCoefficientOf(double k, const std::vector<ThermalBridge>& bridges)
{
    AverageCoefficient a;
    a.K = k;
    if (!std::isfinite(k) || k <= 0.0)
    {
        a.Reason = "传热系数 K 无效";
        return a;
    }
    for (std::size_t i = 0; i < bridges.size(); ++i)
    {
        const std::string problem = bridges[i].Problem();
        if (!problem.empty())
        {
            a.Reason = "第 " + std::to_string(i + 1) + " 个热桥：" + problem;
            return a;
        }
        a.Bridges += bridges[i].Psi * bridges[i].LengthPerArea;
    }
    a.Count = static_cast<int>(bridges.size());
    a.Km = k + a.Bridges;
    // Negative bridges can outweigh the element only in data that is wrong.
    if (!(a.Km > 0.0))
    {
        a.Reason = "平均传热系数 Km 不大于 0：请检查热桥的 ψ 与长度";
        return a;
    }
    a.Valid = true;
    return a;
}
} // namespace envcat
