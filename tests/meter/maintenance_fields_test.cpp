// The maintenance screen's boxes as rows of the settings table: each box names
// one row, the read rules keep stored values in their working range, and a
// typed number goes back to the bytes it came from.
#include "meter/maintenance_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "meter/parameter_map.h"
#include "meter/validation.h"

namespace {

const meter::Setting& Box(const char* field) {
  const auto* setting = meter::FindField(field);
  EXPECT_NE(setting, nullptr) << field;
  return *setting;
}

TEST(MaintenanceFields, EachBoxNamesOneRowAndUnknownBoxesNone) {
  std::set<std::string_view> fields;
  for (const auto& setting : meter::Settings()) {
    if (setting.field.empty()) continue;
    EXPECT_TRUE(fields.insert(setting.field).second) << "twice: " << setting.field;
  }
  for (const char* field :
       {"CoupureTresBasse", "Text1_0", "Text1_25", "ValeurCalibration_2", "MaxCalibration"})
    EXPECT_EQ(Box(field).field, field);
  EXPECT_EQ(meter::FindField(""), nullptr);
  EXPECT_EQ(meter::FindField("Text1_6"), nullptr);  // a measure, no setting
  EXPECT_EQ(Box("Text1_19").index, meter::pm::kCutOffFrequency);
  EXPECT_EQ(Box("Text1_20").index, meter::pm::kDefaultOutput);
}

TEST(MaintenanceFields, ReadRulesKeepStoredValuesInTheirWorkingRange) {
  struct Case {
    const char* field;
    int word;
    double shown;
  };
  for (const auto& c : {
           Case{"Text1_5", 1001, 0},         // IIR filter beyond 1000
           Case{"Text1_5", -1, 0},           // and below 0
           Case{"Text1_5", 350, 350},        //
           Case{"Text1_12", 3601, 0},        // delay beyond an hour
           Case{"Text1_10", 1001, 0},        // delta beyond 1000 points
           Case{"Text1_10", 500, 8},         // 500 points are 8 mA, no offset
           Case{"Text1_20", 1200, 20},       // default output at most 1000 points
           Case{"Text1_20", 0, 4},           // 0 points are 4 mA
           Case{"Text1_19", 40000, -25536},  // a word reads signed
       }) {
    meter::ParameterBlock block;
    const auto& setting = Box(c.field);
    block.ParamsLus[static_cast<std::size_t>(setting.index)] = static_cast<std::uint8_t>(c.word & 0xFF);
    block.ParamsLus[static_cast<std::size_t>(setting.index) + 1] =
        static_cast<std::uint8_t>((c.word >> 8) & 0xFF);
    EXPECT_DOUBLE_EQ(meter::FieldNumber(setting, block), c.shown) << c.field << " " << c.word;
  }
}

TEST(MaintenanceFields, TypedNumbersGoBackToTheirBytes) {
  struct Case {
    const char* field;
    double typed;
  };
  for (const auto& c : {Case{"CoupureBasse", 50}, Case{"Text1_13", 4}, Case{"Text1_11", 5},
                        Case{"Text1_5", 350}, Case{"Text1_10", 8}, Case{"Text1_20", 12}, Case{"Text1_4", 2.5},
                        Case{"Text1_21", 100}, Case{"ValeurHz_1", 123.25}}) {
    meter::ParameterBlock block;
    const auto& setting = Box(c.field);
    meter::StoreFieldNumber(setting, c.typed, block);
    block.ParamsLus = block.ParamsAEcrire;
    EXPECT_DOUBLE_EQ(meter::FieldNumber(setting, block), c.typed) << c.field;
  }
  meter::ParameterBlock block;
  meter::StoreFieldNumber(Box("CoupureBasse"), 20.5, block);  // halves to even
  EXPECT_EQ(block.ParamsAEcrire[meter::pm::kLowCutOff], 20);
  meter::StoreFieldNumber(Box("Text1_20"), 4, block);  // 4 mA is 0 points
  EXPECT_EQ(block.ParamsAEcrire[meter::pm::kDefaultOutput], 0);
}

TEST(MaintenanceFields, ANumberFitsOnlyTheFieldItGoesTo) {
  struct Case {
    const char* field;
    double typed;
    bool fits;
  };
  for (const auto& c : {
           Case{"Text1_13", 255, true},
           Case{"Text1_13", 256, false},
           Case{"Text1_13", -1, false},
           Case{"Text1_5", 32767, true},
           Case{"Text1_5", 40000, false},  // a 16-bit signed working value
           Case{"Text1_11", 40000, true},
           Case{"Text1_11", 65536, false},  // a word, signed or not
           Case{"Text1_20", 20, true},
           Case{"Text1_20", 1000, false},  // beyond the milliampere word
           Case{"Text1_4", 1e39, false},
           Case{"Text1_4", 1e38, true},
       }) {
    EXPECT_EQ(meter::FieldFits(Box(c.field), c.typed), c.fits) << c.field << " " << c.typed;
  }
}

TEST(MaintenanceFields, CheckedBoxesAreTheRowsWithAFieldRange) {
  for (const auto& range : meter::MaintenanceRanges()) {
    const auto& setting = Box(std::string(range.field).c_str());
    ASSERT_TRUE(setting.fieldRange) << range.field;
    EXPECT_EQ(range.Min, setting.fieldRange->Min);
    EXPECT_EQ(range.Max, setting.fieldRange->Max);
  }
  EXPECT_EQ(meter::MaintenanceRanges().size(), 24u);
}

}  // namespace
