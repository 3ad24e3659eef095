/*
 * Supplies fixed lists of controls for the report tests to pass to CollectByTag, which joins
 * captions and values through their Tags. Small builders make one control each, and two functions
 * return a whole screen by value, so a caller can alter its copy freely. The maintenance Tags run
 * from -2 to 29 without 0 and the user Tags from 30 to 36, so the screens do not overlap. Texts
 * and order feed the golden file comparison, so a change here can change the expected report.
 */
#pragma once
// The two screens as the production report sees them after a meter read: the
// maintenance screen's parameter rows, calibration frame and output box, then
// the user screen's output settings, in the screens' control order.
#include <vector>

#include "app/production_report.h"

namespace report_fixture {

using app::report::ReportControl;
using Kind = ReportControl::Kind;

// The last member is the on state, which matters for check boxes only, so captions and values pass
// false. These functions are inline so that several test files can include the header.
inline ReportControl Caption(const char* tag, const char* text) {
  return {Kind::Caption, tag, text, false};
}
inline ReportControl Value(const char* tag, const char* text) {
  return {Kind::Value, tag, text, false};
}
// A check box brings its own caption as text and needs no separate Caption: Tag 21 with on set to
// true is reported as "Desk Calibration : True".
inline ReportControl Check(const char* tag, const char* text, bool on) {
  return {Kind::Check, tag, text, on};
}

inline std::vector<ReportControl> MaintenanceScreen() {
  // The three cut-off boxes have an empty Tag and are not collected, so the caption with Tag -2
  // pairs with "50" and not with the "20" before it; the cut-offs reach the report through
  // ReportContent::cutOffs. Tag 19 has two captions for one value, and Tags 16 and 17 have two
  // values under one caption.
  return {
      Caption("-2", "0 hz <= Standard Deviation % < "),
      Value("", "20"),  // CoupureTresBasse
      Value("-2", "50"),
      Caption("-1", "0 hz <=  Pulse Number < 20 Hz"),
      Value("-1", "2"),
      Caption("1", "20 Hz <= Standard Deviation % < "),
      Value("", "50"),  // CoupureBasse
      Value("1", "50"),
      Caption("2", "20 Hz <=  Pulse Number < 50 Hz"),
      Value("2", "4"),
      Caption("3", "50 Hz <= Standard Deviation % < "),
      Value("", "150"),  // CoupureHaute
      Value("3", "25"),
      Caption("4", "50 Hz <= Pulse Number  < 150 Hz"),
      Value("4", "8"),
      Caption("5", "150 Hz <= Standard Deviation % <  Cut Off Freq."),
      Value("5", "5"),
      Caption("6", "150 Hz <= Pulse Number < Cut Off Freq."),
      Value("6", "12"),
      Caption("7", "Cut Off Frequency (hz)"),
      Value("7", "400"),
      Caption("8", "Low Pass Filter Factor (2 is normal value)"),
      Value("8", "2.0"),
      Caption("9", "Standard Deviation % >=  Cut Off Frequency"),
      Value("9", "10"),
      Caption("10", "Pulse Number >= Cut Off Frequency"),
      Value("10", "16"),
      Caption("11", "IIR Filter (0 : (Max)--1000 (Min))"),
      Value("11", "350"),
      Caption("12", "Max Output Delta (mA)"),
      Value("12", "0"),
      Caption("13", "Default Output (mA)"),
      Value("13", "4"),
      Caption("14", "Minimum Input Freq (Hz)"),
      Value("14", "5"),
      Caption("15", "Tempo Before Default Output (Sec.)"),
      Value("15", "10"),
      Caption("", "Factory Values"),
      Caption("", "Frequency Average (hz)"),
      Value("", "12.50"),
      Caption("16", "EU_2024"),
      Value("16", "DN 50"),
      Value("16", "Globe 50"),
      Caption("17", "US_2024"),
      Value("17", ""),
      Value("17", ""),
      Caption("18", "Units"),
      Value("18", "l/s"),
      Caption("19", "Update Tables"),
      Caption("19", "Min Value"),
      Value("19", "0.00"),
      Caption("20", "Max Value"),
      Value("20", "25.00"),
      Check("21", "Desk Calibration", true),
      Caption("22", "Low Point "),
      Value("22", "2.50"),
      Caption("23", "Middle Point"),
      Value("23", "12.00"),
      Caption("24", "High Point"),
      Value("24", "24.00"),
      Caption("25", "Low Gain"),
      Value("25", "1.02"),
      Caption("26", "Low Offset"),
      Value("26", "-0.15"),
      Caption("27", "High Gain"),
      Value("27", "0.98"),
      Caption("28", "High Offset"),
      Value("28", "0.40"),
      Check("29", "Disable 4-20 mA Output for low power ", false),
      Check("", "Continuous Reading", false),
      Check("", "Manual Calibration Override", true),
  };
}

inline std::vector<ReportControl> UserScreen() {
  // Notes beside a field, such as "ratio" or "(* 10 ms)", have an empty Tag and stay out of the
  // report. "Units" is also a caption on the maintenance screen, but Tags 18 and 30 keep l/s and
  // m3/h apart. The check box with Tag 35 stands before its caption and value on purpose, since a
  // test relies on that order.
  return {
      Caption("30", "Units"),
      Value("30", "m3/h"),
      Caption("31", "Flow Range 4 mA"),
      Value("31", "0"),
      Caption("32", "Flow Range 20 mA"),
      Value("32", "90"),
      Caption("33", "Zero Adjust OFFSET"),
      Value("33", "0.00"),
      Caption("", "+/- mA"),
      Caption("34", "Gain"),
      Value("34", "1"),
      Caption("", "ratio"),
      Check("35", "Pulse Mode on Serial Output", true),
      Caption("35", "Pulse Weight"),
      Value("35", "10"),
      Caption("36", "Pulse Width"),
      Value("36", "5"),
      Caption("", "(* 10 ms)"),
      Caption("", "Flow"),
      Value("", "45.00"),
  };
}

}  // namespace report_fixture
