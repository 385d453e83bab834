#pragma once
// A set of surface heat-transfer coefficients, W/(m²·K): eight doubles, the first three
// the outer summer, outer winter and inner coefficients. The other five are kept and
// copied but not used by the wall calculator.

class CQVCrXs
{
public:
    static constexpr int kCount = 8;
    // Defaults of Init, W/(m²·K) (GB 50176 surface coefficients of walls).
    static constexpr double kDefaultOuterSummer = 19.0;
    static constexpr double kDefaultOuterWinter = 23.0;
    static constexpr double kDefaultInner = 8.7;

    CQVCrXs() { Init(); }

    // Outer summer 19.0, outer winter 23.0, inner 8.7; the other five 0.
    void Init();

    // Outer surface, summer, W/(m²·K).
    double GetWHrXs() const { return m_values[0]; }
    void SetWHrXs(double v) { m_values[0] = v; }
    // Outer surface, winter, W/(m²·K).
    double GetDjWHrXs() const { return m_values[1]; }
    void SetDjWHrXs(double v) { m_values[1] = v; }
    // Inner surface, W/(m²·K).
    double GetNHrXs() const { return m_values[2]; }
    void SetNHrXs(double v) { m_values[2] = v; }

    // All eight by position (0 to 7).
    double operator[](int i) const { return m_values[i]; }
    double& operator[](int i) { return m_values[i]; }

private:
    double m_values[kCount];
};
