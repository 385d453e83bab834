// The one reader of numbers from text: which texts are numbers, for every caller alike.

#include "NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <random>
#include <string>

namespace
{
struct Case
{
    const char* text;
    std::optional<double> decimal;  // ParsePlainDecimal
    std::optional<long long> whole; // ParsePlainInteger
    double leading;                 // LeadingNumber
};

const Case kCases[] = {
    {"3", 3.0, 3, 3.0},
    {"-12", -12.0, -12, -12.0},
    {"+3.5", 3.5, std::nullopt, 3.5},
    {"240.00", 240.0, std::nullopt, 240.0},
    {"3.", 3.0, std::nullopt, 3.0},
    {".5", 0.5, std::nullopt, 0.5},
    {"1.5E-3", 0.0015, std::nullopt, 0.0015},
    {"-0", 0.0, 0, 0.0},
    {"0x14", std::nullopt, std::nullopt, 0.0},  // hexadecimal: "0" then "x14"
    {"0X1p3", std::nullopt, std::nullopt, 0.0}, // a hexadecimal float
    {"inf", std::nullopt, std::nullopt, 0.0},
    {"-Infinity", std::nullopt, std::nullopt, 0.0},
    {"nan", std::nullopt, std::nullopt, 0.0},
    {"NAN(1)", std::nullopt, std::nullopt, 0.0},
    {"1e400", std::nullopt, std::nullopt, 0.0},  // beyond a double
    {"1e-400", std::nullopt, std::nullopt, 0.0}, // below the smallest double
    {" 3", std::nullopt, std::nullopt, 3.0},     // blanks are no part of a number
    {"3 ", std::nullopt, std::nullopt, 3.0},
    {"", std::nullopt, std::nullopt, 0.0},
    {" ", std::nullopt, std::nullopt, 0.0},
    {"1,5", std::nullopt, std::nullopt, 1.0}, // a decimal comma
    {"1.2.3", std::nullopt, std::nullopt, 1.2},
    {"20mm", std::nullopt, std::nullopt, 20.0},
    {"1e", std::nullopt, std::nullopt, 1.0},
    {"e5", std::nullopt, std::nullopt, 0.0},
    {"-", std::nullopt, std::nullopt, 0.0},
    {".", std::nullopt, std::nullopt, 0.0},
    {"１２", std::nullopt, std::nullopt, 0.0}, // full-width digits
    {"9223372036854775807", 9223372036854775807.0, LLONG_MAX, 9223372036854775807.0},
    {"9223372036854775808", 9223372036854775808.0, std::nullopt, 9223372036854775808.0},
};

TEST(NumberText, OneRuleForEveryText)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        double d = -7.0;
        EXPECT_EQ(Nerova::ParsePlainDecimal(c.text, d), c.decimal.has_value());
        EXPECT_EQ(d, c.decimal.value_or(-7.0)) << "a refused text leaves the value alone";
        EXPECT_FALSE(std::signbit(d) && d == 0.0) << "no negative zero";
        long long n = -7;
        EXPECT_EQ(Nerova::ParsePlainInteger(c.text, n), c.whole.has_value());
        EXPECT_EQ(n, c.whole.value_or(-7));
        EXPECT_DOUBLE_EQ(Nerova::LeadingNumber(c.text), c.leading);
    }
}

// Short decimals take a quicker way than long ones: each must read as exactly the double
// the general reader gives (the nearest one), whatever its digits and decimal places.
TEST(NumberText, ShortDecimalsReadAsTheNearestDouble)
{
    std::mt19937_64 random(36);
    for (int i = 0; i < 200000; ++i)
    {
        const int digits = 1 + static_cast<int>(random() % 15);
        std::string text = random() % 4 ? "" : "-";
        for (int d = 0; d < digits; ++d)
            text += static_cast<char>('0' + random() % 10);
        const size_t point = random() % (digits + 2);
        if (point <= static_cast<size_t>(digits))
            text.insert(text.size() - point, ".");
        double expected = 0.0, d = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(Nerova::ParsePlainDecimal(text, d)) << text;
        ASSERT_EQ(d, expected == 0.0 ? 0.0 : expected) << text;
    }
}

TEST(NumberText, IntegersWithinTheirType)
{
    int n = 0;
    EXPECT_TRUE(Nerova::ParsePlainInteger("2147483647", n));
    EXPECT_EQ(n, INT_MAX);
    EXPECT_TRUE(Nerova::ParsePlainInteger("-2147483648", n));
    EXPECT_EQ(n, INT_MIN);
    EXPECT_FALSE(Nerova::ParsePlainInteger("2147483648", n));
    EXPECT_FALSE(Nerova::ParsePlainInteger("1.0", n));
    EXPECT_EQ(Nerova::LeadingInteger(" 12x"), 12);
    EXPECT_EQ(Nerova::LeadingInteger("1.8"), 1);
    EXPECT_EQ(Nerova::LeadingInteger("99999999999"), 0) << "no number that does not fit";
    EXPECT_EQ(Nerova::LeadingInteger("abc"), 0);
}

TEST(NumberText, TypedTextMayHaveBlanksAround)
{
    double v = 0;
    EXPECT_TRUE(Nerova::ParseWholeNumber(" 1.5\t", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
    for (const char* bad : {"", "  ", "1 5", "0x10", " inf", "1,5", "1e400"})
        EXPECT_FALSE(Nerova::ParseWholeNumber(bad, v)) << bad;
}

} // namespace
