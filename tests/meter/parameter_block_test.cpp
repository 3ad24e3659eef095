// The typed accessors of the parameter images and the milliampere words.
#include "meter/parameter_block.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "meter/parameter_map.h"

namespace {

using meter::ParameterBlock;

// Tests typed access to the meter's parameter bytes, which ParameterBlock holds as two images:
// reads come from ParamsLus and writes go to ParamsAEcrire. This helper lays raw bytes into the
// read image; round-trip tests write a value, copy the write image over the read image and read it
// back. Multi-byte values are little-endian. The last test covers the conversion between
// milliamperes and the words stored for them.
void Put(ParameterBlock& block, int index, std::initializer_list<std::uint8_t> bytes) {
  for (auto b : bytes) block.ParamsLus[static_cast<std::size_t>(index++)] = b;
}

TEST(ParameterBlock, SinglesWithTheErasedRule) {
  ParameterBlock block;
  // Four FF bytes mean an erased cell and read as 0, although as a float they would be a NaN. The
  // pattern must match in full: the next one differs in a single byte and stays a NaN.
  Put(block, 0, {0xFF, 0xFF, 0xFF, 0xFF});
  Put(block, 4, {0xFF, 0xFF, 0xFF, 0x7F});  // a NaN, but not the erased pattern
  Put(block, 8, {0x00, 0x00, 0x80, 0x3F});
  Put(block, 12, {0x00, 0x00, 0x20, 0xC1});
  EXPECT_EQ(block.LitFloatParams(0), 0.0);
  EXPECT_TRUE(std::isnan(block.LitFloatParams(4)));
  EXPECT_EQ(block.LitFloatParams(8), 1.0);
  EXPECT_EQ(block.LitFloatParams(12), -10.0);

  // The live variables have no erased rule.
  block.VariablesLues.fill(0xFF);
  EXPECT_TRUE(std::isnan(block.LitFloatVars(36)));
}

TEST(ParameterBlock, SignedWords) {
  struct Case {
    std::uint8_t lo, hi;
    int value;
  };
  // The low byte comes first: 0x10, 0x27 is 0x2710, or 10000.
  const Case cases[] = {{0xFF, 0xFF, -1}, {0x00, 0x80, -32768}, {0x10, 0x27, 10000}, {0xFF, 0x7F, 32767}};
  ParameterBlock block;
  for (const auto& c : cases) {
    Put(block, 20, {c.lo, c.hi});
    EXPECT_EQ(block.LitMotParams(20), c.value);
  }
}

TEST(ParameterBlock, WordWritesSplitTheRoundedValue) {
  struct Case {
    double value;
    std::uint8_t lo, hi;
    int readBack;
  };
  // 40000 is stored as 0x9C40 and reads back as 40000 - 65536 = -25536, so the write does not
  // clamp. 62.5 is a tie and rounds to the even 62.
  const Case cases[] = {{-1, 0xFF, 0xFF, -1},
                        {40000, 0x40, 0x9C, -25536},
                        {1000, 0xE8, 0x03, 1000},
                        {62.5, 62, 0, 62},
                        {-50, 0xCE, 0xFF, -50}};
  for (const auto& c : cases) {
    ParameterBlock block;
    block.EcritMotParams(24, c.value);
    EXPECT_EQ(block.ParamsAEcrire[24], c.lo) << c.value;
    EXPECT_EQ(block.ParamsAEcrire[25], c.hi) << c.value;
    block.ParamsLus = block.ParamsAEcrire;
    EXPECT_EQ(block.LitMotParams(24), c.readBack);
  }
}

TEST(ParameterBlock, SinglesAndLongsRoundTripThroughTheImages) {
  ParameterBlock block;
  block.EcritFloatParams(200, 123.25);
  block.EcritFloatParams(204, 0.1);
  block.WriteLongParams(65, -2);
  block.ParamsLus = block.ParamsAEcrire;
  EXPECT_EQ(block.LitFloatParams(200), 123.25);
  // 0.1 is narrowed to a single when stored, so it comes back as the widened 0.1f and not as the
  // double 0.1.
  EXPECT_EQ(block.LitFloatParams(204), static_cast<double>(0.1f));
  EXPECT_EQ(block.ReadLongParams(65), -2);
  // The long covers bytes 65 to 68; the last holds the sign bits of -2.
  EXPECT_EQ(block.ParamsAEcrire[68], 0xFF);
}

TEST(ParameterBlock, TextsArePaddedCutAndTrimmed) {
  ParameterBlock block;
  // A marker value, so that bytes the write should leave alone can be recognised.
  block.ParamsAEcrire.fill(0xAA);
  block.EcritChaineParams(221, 28, "");
  for (int i = 221; i <= 248; ++i) EXPECT_EQ(block.ParamsAEcrire[static_cast<std::size_t>(i)], ' ');
  EXPECT_EQ(block.ParamsAEcrire[249], 0xAA);

  block.EcritChaineParams(213, 8, "Table Metrique");  // longer than the field
  EXPECT_EQ(std::string(block.ParamsAEcrire.begin() + 213, block.ParamsAEcrire.begin() + 221), "Table Me");
  EXPECT_EQ(block.ParamsAEcrire[221], ' ');  // never spills into the comment

  block.EcritChaineParams(221, 28, "Débit « 4\" »");  // characters of the code page, one byte each
  EXPECT_EQ(block.ParamsAEcrire[222], 0xE9);
  block.ParamsLus = block.ParamsAEcrire;
  EXPECT_EQ(block.LitChaineParams(221, 28), "Débit « 4\" »");
  EXPECT_EQ(block.LitChaineParams(213, 8), "Table Me");

  // From 213 on: two spaces, the euro sign at 215, 5, a space, and the check mark at 218. Reading
  // back trims both ends, so the leading spaces are lost too.
  block.EcritChaineParams(213, 8, "  €5 ✓ ");  // outside the code page: '?'
  EXPECT_EQ(block.ParamsAEcrire[215], 0x80);
  EXPECT_EQ(block.ParamsAEcrire[218], '?');
  block.ParamsLus = block.ParamsAEcrire;
  EXPECT_EQ(block.LitChaineParams(213, 8), "€5 ?");
}

TEST(ParameterBlock, IndexesOutsideTheImagesAreRefused) {
  ParameterBlock block;
  // A single needs four bytes, so starting at 254 would run past the end at 255; the start index
  // alone is not enough to check.
  EXPECT_THROW(block.LitFloatParams(254), std::out_of_range);
  EXPECT_THROW(block.EcritMotParams(256, 1), std::out_of_range);
  EXPECT_THROW(block.LitChaineParams(250, 8), std::out_of_range);
  EXPECT_THROW(block.WriteByteParams(-1, 0), std::out_of_range);
  // Here the index is valid but 256 does not fit in a byte; it is refused, not cut to 0.
  EXPECT_THROW(block.WriteByteParams(104, 256), std::out_of_range);
  EXPECT_THROW(block.LitFloatVars(126), std::out_of_range);
  EXPECT_NO_THROW(block.LitFloatVars(125));
}

TEST(MilliampereWords, PointsAndCurrentsBothWays) {
  struct Case {
    double mA;
    int ofs;
    int points;
  };
  // One mA is 62.5 points, and ofs 1 first takes off the 4 mA zero: 12 mA gives 8 * 62.5 = 500.
  // Ties go to even, so 1 mA (62.5) gives 62 and 1.4 mA (87.5) gives 88.
  const Case cases[] = {{4, 1, 0},   {20, 1, 1000}, {1, 0, 62}, {0.5, 0, 31}, {12, 1, 500},
                        {3, 1, -62}, {3.2, 1, -50}, {0, 0, 0},  {1.4, 0, 88}};
  for (const auto& c : cases) EXPECT_EQ(meter::Ma_Vers_M(c.mA, c.ofs), c.points) << c.mA << " " << c.ofs;

  EXPECT_EQ(meter::M_Vers_Ma(0, 1), 4);
  EXPECT_EQ(meter::M_Vers_Ma(1000, 1), 20);
  EXPECT_EQ(meter::M_Vers_Ma(-50, 1), 3.2);
  // Currents are rounded to two decimals, so a trip through points need not return the exact
  // starting value.
  EXPECT_EQ(meter::M_Vers_Ma(31, 0), 0.5);  // 0.496
  EXPECT_EQ(meter::M_Vers_Ma(1, 0), 0.02);  // 0.016
  // Out-of-range currents stop at the largest signed word instead of wrapping round.
  EXPECT_EQ(meter::Ma_Vers_M(1e9, 0), 32767);
}

}  // namespace
