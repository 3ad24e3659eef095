#pragma once
// The word lists of config.xml that fill the unit lists; the position of an
// item is the flow unit code.
namespace config::lists {

inline constexpr const char* kUnitesSortie = "ListeUnitesSortie";  // flow unit names
inline constexpr const char* kVolumeSortie = "ListeVolumeSortie";  // volume unit of each flow unit
inline constexpr const char* kCoefTemps = "ListeCoefTemps";        // seconds in each unit's time base

}  // namespace config::lists
