// Number texts: the patterns, the general format and the numeric test.
#include "meter/number_text.h"

#include <gtest/gtest.h>

namespace {

// Checks number formatting and parsing with tables of inputs and expected results. Fixed patterns
// round to a number of decimals, the general format gives plain digits without padding, and the
// parser returns an empty optional for text that is not wholly a finite number. The decimal
// separator is an argument in both directions.
TEST(NumberText, PatternsRoundTheBinaryValueHalvesToEven) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12 and
  // 0.38. A negative value that rounds to zero loses its sign.
  const Case cases[] = {
      {6.309, 2, "6.31"},
      {0.004, 2, "0.00"},
      {-0.004, 2, "0.00"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {1.25, 1, "1.2"},
      {0.0037854, 4, "0.0038"},
      {0.000004, 5, "0.00000"},
      {3.785412, 4, "3.7854"},
      {1000, 2, "1000.00"},
      {-12.345678, 5, "-12.34568"},
  };
  for (const auto& c : cases) EXPECT_EQ(meter::FormatPattern(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(meter::FormatPattern(1.5, 2, ','), "1,50");
  EXPECT_EQ(meter::RoundToDecimals(6.309, 2), 6.31);
  EXPECT_EQ(meter::RoundToDecimals(0.004, 2), 0.0);
}

TEST(NumberText, GeneralNumbersAreTheShortestText) {
  EXPECT_EQ(meter::FormatGeneral(0.5), "0.5");
  EXPECT_EQ(meter::FormatGeneral(12.0), "12");
  EXPECT_EQ(meter::FormatGeneral(1.875), "1.875");
  // Large round values must not switch to an exponent such as 1e+06.
  EXPECT_EQ(meter::FormatGeneral(1000000.0), "1000000");
  EXPECT_EQ(meter::FormatGeneral(1000000000.0), "1000000000");
  EXPECT_EQ(meter::FormatGeneral(-1000000.0), "-1000000");
  EXPECT_EQ(meter::FormatGeneral(0.0001), "0.0001");
  EXPECT_EQ(meter::FormatGeneral(0.1f), "0.1");  // a single keeps its own precision
  EXPECT_EQ(meter::FormatGeneral(2.5, ','), "2,5");
  EXPECT_EQ(meter::FormatGeneral(-0.0), "0");
}

TEST(NumberText, TheNumericTest) {
  struct Case {
    const char* text;
    char separator;
    std::optional<double> value;
  };
  // Outer spaces are allowed, but the separator must match exactly. Overflow (1e999), hex, nan and
  // inf are refused, though strtod would accept those spellings.
  const Case cases[] = {
      {"12", '.', 12},  {"-3.5", '.', -3.5}, {"+7", '.', 7},         {" 4 ", '.', 4},    {".5", '.', 0.5},
      {"5.", '.', 5},   {"1e3", '.', 1000},  {"2.5E-2", '.', 0.025}, {"1,5", ',', 1.5},  {"1.5", ',', {}},
      {"1,5", '.', {}}, {"abc", '.', {}},    {"", '.', {}},          {" ", '.', {}},     {"-", '.', {}},
      {".", '.', {}},   {"1e", '.', {}},     {"1.2.3", '.', {}},     {"12abc", '.', {}}, {"1e999", '.', {}},
      {"--1", '.', {}}, {"0x10", '.', {}},   {"nan", '.', {}},       {"inf", '.', {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meter::ParseNumber(c.text, c.separator), c.value) << '"' << c.text << '"';
}

}  // namespace
