#pragma once
// The word lists of config.xml that fill the unit lists; the position of an
// item is the flow unit code.
namespace config::lists {

inline constexpr const char* kFlowUnits = "ListeUnitesSortie";    // flow unit names
inline constexpr const char* kVolumeUnits = "ListeVolumeSortie";  // volume unit of each flow unit
inline constexpr const char* kTimeCoefs = "ListeCoefTemps";       // seconds in each unit's time base

}  // namespace config::lists
