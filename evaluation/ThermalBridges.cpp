#include "ThermalBridges.h"

#include "NumberText.h"

#include <cmath>
#include <cstdio>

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
namespace
{
// The text with "，" and "；" as "," and ";".
std::string AsciiSeparators(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text.compare(i, 3, "，") == 0 || text.compare(i, 3, "；") == 0)
        {
            out += text.compare(i, 3, "，") == 0 ? ',' : ';';
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Shortest(double v)
{
    char text[32];
    for (int digits = 1; digits <= 17; ++digits)
    {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        double back = 0.0;
        if (Nerova::ParsePlainDecimal(text, back) && back == v)
            break;
    }
    return text;
}
} // namespace

std::string BridgesText(const std::vector<ThermalBridge>& bridges)
{
    std::string out;
    for (const ThermalBridge& b : bridges)
    {
        if (!out.empty())
            out += "; ";
        out += std::string(b.Kind) + ", " + Shortest(b.Psi) + ", " + Shortest(b.LengthPerArea);
        if (!b.Source.empty())
            out += ", " + std::string(b.Source);
    }
    return out;
}

bool ParseBridgesText(const std::string& text, std::vector<ThermalBridge>& bridges,
                      std::string& error)
{
    bridges.clear();
    const std::string line = AsciiSeparators(text);
    std::size_t from = 0;
    for (int n = 1; from <= line.size(); ++n)
    {
        const std::size_t end = std::min(line.find(';', from), line.size());
        const std::string piece = line.substr(from, end - from);
        from = end + 1;
        if (Trimmed(piece).empty())
            continue;
        std::vector<std::string> fields;
        std::size_t at = 0;
        for (int f = 0; f < 3; ++f)
        {
            const std::size_t comma = piece.find(',', at);
            if (comma == std::string::npos)
            {
                fields.push_back(Trimmed(piece.substr(at)));
                at = piece.size() + 1;
                break;
            }
            fields.push_back(Trimmed(piece.substr(at, comma - at)));
            at = comma + 1;
        }
        const std::string where = "第 " + std::to_string(n) + " 个热桥：";
        if (fields.size() < 3 || (fields.size() == 3 && at > piece.size() && fields[2].empty()))
        {
            error = where + "须写作“类型, ψ, l/A[, 来源]”";
            return false;
        }
        ThermalBridge b;
        b.Kind = fields[0];
        if (!Nerova::ParsePlainDecimal(fields[1], b.Psi) ||
            !Nerova::ParsePlainDecimal(fields[2], b.LengthPerArea))
        {
            error = where + "ψ 与 l/A 须为数字";
            return false;
        }
        if (at <= piece.size())
            b.Source = Trimmed(piece.substr(at));
        const std::string problem = b.Problem();
        if (!problem.empty())
        {
            error = where + problem;
            return false;
        }
        bridges.push_back(b);
    }
    return true;
}
bool AverageCoefficientTexts(const std::vector<std::pair<int, double>>& constructions, int decimals,
                             std::map<int, std::string>& out)
{
    out.clear();
    std::vector<int> ids;
    for (const auto& [id, k] : constructions)
        if (id > 0)
            ids.push_back(id);
    std::map<int, std::vector<ThermalBridge>> bridges;
    if (!CQVThermalBridge::ReadByIds(ids, bridges))
        return false;
    for (const auto& [id, k] : constructions)
    {
        const auto it = bridges.find(id);
        if (it == bridges.end())
            continue;
        const AverageCoefficient a = AverageCoefficientOf(k, it->second);
        char text[64] = "-";
        if (a.Valid)
            std::snprintf(text, sizeof text, "%.*f", decimals, a.Km);
        out[id] = std::string(text) + "（" + std::to_string(it->second.size()) + "处热桥）";
    }
    return true;
}
} // namespace envcat
