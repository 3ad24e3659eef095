#pragma once
// Flow units and their conversions. A flow unit code is 0..6 (a position in
// the unit lists of config.xml); each flow unit has a volume unit:
//   0 US gal/min, 1 US gal/h -> US gallon; 2 l/s -> litre; 3 Ml/day ->
//   megalitre; 4 m3/h, 5 m3/min -> cubic metre; 6 ft3/s -> cubic foot.
// Calibration points run from 0 (CalibrationMin) to 1000 (CalibrationMax).
#include <array>

namespace meter {

inline constexpr int kFlowUnitCount = 7;
inline constexpr int kVolumeUnitCount = 5;

// CoefsDebit[a][b] converts a flow in unit a into unit b by multiplication.
const std::array<std::array<double, kFlowUnitCount>, kFlowUnitCount>& CoefsDebit();
// CoefsVolume[a][b] converts volume unit a (0 US gallon, 1 litre, 2 cubic
// metre, 3 megalitre, 4 cubic foot) into volume unit b.
const std::array<std::array<double, kVolumeUnitCount>, kVolumeUnitCount>& CoefsVolume();
// The volume unit of a flow unit; 0 for a code outside 0..6.
int VolumeUnitOf(int flowUnit);

// A flow from unit `UniteDepart` into `UniteArrivee`, rounded to two
// decimals; 0 when a code is outside 0..6.
double ConvertirDebit(double Valeur, int UniteDepart, int UniteArrivee);
// A volume from the volume unit of flow unit `UniteDepart` into that of
// `UniteArrivee`: four decimals from 0.0001 up, five below.
double ConvertirVolume(double Valeur, int UniteDepart, int UniteArrivee);

// The flow at `Valeur` points on the scale Min (0) .. Max (1000), in single precision.
float Pts2Units(float Valeur, float Max, float Min);
// The points at flow `Valeur` on that scale; a scale of zero width gives Valeur - Min.
float Units2Pts(float Valeur, float Max, float Min);

}  // namespace meter
