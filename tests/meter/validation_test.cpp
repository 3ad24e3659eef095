// The verdict of the range check and the range tables of both screens.
#include "meter/validation.h"

#include <gtest/gtest.h>

namespace {

// Checks on each call that the default language and an empty fallback are asked for; a mismatch
// fails the test that is running. Since the key comes back unchanged, the messages expected below
// are the keys joined with the limits.
std::string EnglishLookup(const std::string& language, const std::string& key, const std::string& fallback) {
  EXPECT_EQ(language, "English");
  EXPECT_EQ(fallback, "");
  return key;  // config.xml's English text is the key itself
}

struct Check {
  const char* field;
  const char* text;
  bool valid;
};

// The ASSERT guards the dereference of range. It leaves this helper alone, so the remaining rows
// are skipped while the calling test goes on.
void ExpectChecks(std::span<const meter::ValueRange> table, std::initializer_list<Check> checks) {
  for (const auto& c : checks) {
    const auto range = meter::FindRange(table, c.field);
    ASSERT_TRUE(range.has_value()) << c.field;
    EXPECT_EQ(meter::ControleValeur(c.text, range->Min, range->Max, EnglishLookup).valid, c.valid)
        << c.field << " " << c.text;
  }
}

// The double spaces come from two sides: the keys "Value Must be between " and " and " carry
// spaces of their own, and one more is put between each key and a number. With 3 and 20 this gives
// "between  3  and  20".
TEST(ControleValeur, MessagesWithTheirDoubleSpaces) {
  EXPECT_EQ(meter::ControleValeur("abc", 0, 3600, EnglishLookup).message, "Value must be numeric");
  EXPECT_EQ(meter::ControleValeur("2.9", 3, 20, EnglishLookup).message, "Value Must be between  3  and  20");
  // Limits of seven digits are written in full, without an exponent or grouping.
  EXPECT_EQ(meter::ControleValeur("-2000000", -1000000, 1000000, EnglishLookup).message,
            "Value Must be between  -1000000  and  1000000");
  EXPECT_EQ(meter::ControleValeur("0", 0.5, 1.875, EnglishLookup).message,
            "Value Must be between  0.5  and  1.875");
  EXPECT_EQ(meter::ControleValeur("5", 3, 20, EnglishLookup).message, "");
  EXPECT_TRUE(meter::ControleValeur("5", 3, 20, EnglishLookup).valid);
}

TEST(ControleValeur, TextsComeThroughTheLookupAndTheUsersSeparator) {
  // The two parts of the range message are matched by their exact keys, spaces included; another
  // key gets the text for a value that is not numeric.
  const meter::MessageLookup french = [](const std::string&, const std::string& key, const std::string&) {
    if (key == "Value Must be between ") return std::string("La valeur doit être entre ");
    if (key == " and ") return std::string(" et ");
    return std::string("Valeur non numérique");
  };
  EXPECT_EQ(meter::ControleValeur("x", 0, 1, french).message, "Valeur non numérique");
  // The separator works both ways: "0,5" is read as a number below 1, and the limit 2.5 is written
  // as "2,5".
  EXPECT_EQ(meter::ControleValeur("0,5", 1, 2.5, french, ',').message,
            "La valeur doit être entre  1  et  2,5");
  EXPECT_TRUE(meter::ControleValeur("2,5", 1, 2.5, french, ',').valid);
  // With the comma chosen, "2.5" no longer counts as 2.5, which would have been valid as the upper
  // limit.
  EXPECT_FALSE(meter::ControleValeur("2.5", 1, 2.5, french, ',').valid);
}

// Both limits belong to the range: for Text1_20, 3 and 20 pass while 2.9 and 20.01 fail. An
// exponent is accepted as well, so "1e6" is exactly MaxCalibration's upper limit and passes.
TEST(ControleValeur, MaintenanceScreenRanges) {
  ExpectChecks(meter::MaintenanceRanges(), {
                                               {"Text1_12", "abc", false},
                                               {"Text1_20", "2.9", false},
                                               {"Text1_20", "3", true},
                                               {"Text1_20", "20", true},
                                               {"Text1_20", "20.01", false},
                                               {"Text1_5", "0", false},
                                               {"Text1_5", "1000", true},
                                               {"CoupureBasse", "256", false},
                                               {"CoupureBasse", "255", true},
                                               {"Text1_4", "100", true},
                                               {"Text1_11", "2", false},
                                               {"Text1_24", "21", false},
                                               {"ValeurHz_2", "0", false},
                                               {"MaxCalibration", "1e6", true},
                                               {"MaxCalibration", "1000000.5", false},
                                           });
  // These fields have no entry in the table. FindRange answers with nullopt, so a caller must test
  // the result before it uses Min and Max.
  for (const char* free : {"Text1_0", "Text1_3", "Text1_16", "Text1_17", "Text1_22", "Text1_25"})
    EXPECT_FALSE(meter::FindRange(meter::MaintenanceRanges(), free).has_value()) << free;
}

// Signs depend on the field: -5 is valid for MinCalibration and not for VolumeWeight.
TEST(ControleValeur, UserScreenRanges) {
  ExpectChecks(meter::UserRanges(), {
                                        {"LocalCoef", "-1000", true},
                                        {"ZeroAdjustOffset", "20.5", false},
                                        {"MinCalibration", "-5", true},
                                        {"VolumeWeight", "-5", false},
                                        {"VolumePulseWidth", "500", true},
                                    });
  // whenPulseMode sets VolumeWeight's range apart from LocalCoef's. Both names are in the table,
  // as the checks above show, so the results can be dereferenced here.
  EXPECT_TRUE(meter::FindRange(meter::UserRanges(), "VolumeWeight")->whenPulseMode);
  EXPECT_FALSE(meter::FindRange(meter::UserRanges(), "LocalCoef")->whenPulseMode);
}

}  // namespace
