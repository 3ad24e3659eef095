/*
 * Converts flows and volumes between unit codes with factor tables, and scales linearly between
 * points and units. Both kinds of conversion take flow unit codes; for volumes the code is first
 * mapped to its volume unit. Each table is built on first use and then shared read-only.
 */
#include "meter/units.h"

#include "meter/number_text.h"

namespace meter {

namespace {

using FlowTable = std::array<std::array<double, kFlowUnitCount>, kFlowUnitCount>;
using VolumeTable = std::array<std::array<double, kVolumeUnitCount>, kVolumeUnitCount>;

// The volume unit of each flow unit.
constexpr std::array<int, kFlowUnitCount> kVolumeOfFlow{0, 0, 1, 3, 2, 2, 4};

// Rows are the unit converted from, columns the unit converted to. The last row starts empty and
// is derived from the last column, so that column must be filled first.
FlowTable MakeFlowTable() {
  FlowTable t{{
      {1, 60, 0.06309, 0.005448, 0.227125, 0.003785, 0.002228333},
      {0.0166667, 1, 0.0010515, 0.000090849864, 0.003785, 0.00006309, 0.00003713333},
      {15.8503232, 951.014, 1, 0.0864, 3.6, 0.06, 0.035316666},
      {183.472, 11008.3622, 11.5740741, 1, 1 / 0.024, 0.6944, 0.4087345683},
      {4.40334, 264.2007, 0.2777778, 0.024, 1, 0.0166667, 0.00981666},
      {264.2007, 1 / 0.00006309, 16.6666667, 1.44, 60, 1, 0.5886666},
      {},
  }};
  // Cubic feet per second: the reciprocals of the column into it.
  for (std::size_t b = 0; b < 6; ++b) t[6][b] = 1 / t[b][6];
  t[6][6] = 1;
  return t;
}

VolumeTable MakeVolumeTable() {
  VolumeTable t{{
      // US gallons to megalitres: 3.785412e-6; the figure 0.000004 handed down
      // with the other factors made every such volume 5.7 % too large.
      {1, 3.785412, 0.003785, 0.000003785412, 0.13368},
      {0.264172, 1, 0.001, 0.000001, 0.0353147},
      {264.172107, 1000, 1, 0.001, 35.31467},
      {264172.1, 1000000, 1000, 1, 35314.6667},
      {},
  }};
  // For example t[4][0] is 1 / 0.13368, about 7.4805.
  for (std::size_t b = 0; b < 4; ++b) t[4][b] = 1 / t[b][4];
  t[4][4] = 1;
  return t;
}

bool IsFlowUnit(int code) {
  return code >= 0 && code < kFlowUnitCount;
}

constexpr double kFourDecimalsFrom = 0.0001;
constexpr float kPointsFullScale = 1000;

}  // namespace

const FlowTable& CoefsDebit() {
  static const FlowTable table = MakeFlowTable();
  return table;
}

const VolumeTable& CoefsVolume() {
  static const VolumeTable table = MakeVolumeTable();
  return table;
}

// An unknown code gives 0, which is also a real volume unit, so callers cannot tell the two apart.
int VolumeUnitOf(int flowUnit) {
  return IsFlowUnit(flowUnit) ? kVolumeOfFlow[static_cast<std::size_t>(flowUnit)] : 0;
}

// An unknown code on either side gives 0. Otherwise 10 from unit 0 to unit 2 is 0.6309, returned
// as 0.63.
double ConvertirDebit(double Valeur, int UniteDepart, int UniteArrivee) {
  if (!IsFlowUnit(UniteDepart) || !IsFlowUnit(UniteArrivee)) return 0;
  const double coef =
      CoefsDebit()[static_cast<std::size_t>(UniteDepart)][static_cast<std::size_t>(UniteArrivee)];
  return RoundToDecimals(Valeur * coef, 2);
}

double ConvertirVolume(double Valeur, int UniteDepart, int UniteArrivee) {
  const auto from = static_cast<std::size_t>(VolumeUnitOf(UniteDepart));
  const auto to = static_cast<std::size_t>(VolumeUnitOf(UniteArrivee));
  const double v = Valeur * CoefsVolume()[from][to];
  // Small results keep a fifth decimal: 5 from flow unit 0 to 3 is 0.0000189, returned as 0.00002
  // where four decimals would give 0. Negative results also take five.
  return RoundToDecimals(v, v >= kFourDecimalsFrom ? 4 : 5);
}

// Max comes before Min in the arguments. With 80 and 0, 250 points give 20; values outside 0 to
// 1000 are extrapolated, not clamped.
float Pts2Units(float Valeur, float Max, float Min) {
  const float slope = (Max - Min) / kPointsFullScale;
  return Min + slope * Valeur;
}

float Units2Pts(float Valeur, float Max, float Min) {
  const float width = Max - Min;
  // An empty range would divide by zero; slope 1 then returns the plain distance from Min.
  const float slope = width != 0 ? kPointsFullScale / width : 1.0f;
  return slope * (Valeur - Min);
}

}  // namespace meter
