// Display helpers: number texts and comma-list splitting.

#include "DisplayText.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

namespace
{
TEST(DisplayText, DblToStr)
{
    struct Case
    {
        double value;
        int decimals;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.3912, 2, "0.39"}, {3.14159, 3, "3.142"},
        {12.0, 1, "12.0"},   {240.0, 0, "240"},
        {0.125, 2, "0.12"}, // printf rounds the binary value: 0.125 is exact, to even
        {-1.5, 1, "-1.5"},   {1e20, 2, "100000000000000000000.00"},
        {2.5, -3, "2"}, // negative decimals count as 0
        {nan, 2, "-"},       {-nan, 0, "-"},
        {inf, 2, "-"},       {-inf, 2, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nerova::DblToStr(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(Nerova::DblToStr(1.0, 99).size(), std::string("1.").size() + 30);
    EXPECT_EQ(Nerova::DblToStr(-std::numeric_limits<double>::max(), 2).size(), 313u);
}

// The full value: as short as reads back to the same double, however many decimals.
TEST(DisplayText, DblToFullStr)
{
    const std::pair<double, const char*> cases[] = {
        {0.0335, "0.0335"},
        {0.84, "0.84"},
        {1700.0, "1700"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "1e-07"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {std::numeric_limits<double>::quiet_NaN(), "-"},
        {std::numeric_limits<double>::infinity(), "-"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Nerova::DblToFullStr(value), text) << value;
}

TEST(DisplayText, IntToStr)
{
    EXPECT_EQ(Nerova::IntToStr(0), "0");
    EXPECT_EQ(Nerova::IntToStr(-1), "-1");
    EXPECT_EQ(Nerova::IntToStr(INT_MAX), "2147483647");
    EXPECT_EQ(Nerova::IntToStr(INT_MIN), "-2147483648");
}

TEST(DisplayText, SplitString)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"", ",", {}},
        {"12", ",", {"12"}},
        {"12,7,3", ",", {"12", "7", "3"}},
        {"1,,2", ",", {"1", "", "2"}},
        {",", ",", {"", ""}},
        {"240,", ",", {"240", ""}},
        {",240", ",", {"", "240"}},
        {"a::b::", "::", {"a", "b", ""}},
        {"a:b", "::", {"a:b"}},
        {"abc", "", {"abc"}},
        {"材料,砖", ",", {"材料", "砖"}},
    };
    for (const Case& c : cases)
    {
        CQVArray<CString> pieces;
        pieces.Add("left over");
        const int n = Nerova::SplitString(c.text, pieces, CString(c.separator));
        std::vector<std::string> got(pieces.begin(), pieces.end());
        EXPECT_EQ(got, c.pieces) << "'" << c.text << "' by '" << c.separator << "'";
        EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    }
    CQVArray<CString> pieces;
    EXPECT_EQ(Nerova::SplitString("1,2", pieces, ','), 2);
    EXPECT_EQ(pieces[1], "2");
}
} // namespace
