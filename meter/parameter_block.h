#pragma once
// The meter's parameter block in memory: the image as read (ParamsLus), the
// image to write (ParamsAEcrire) and the live variables (VariablesLues), with
// the typed accessors and the bulk transfers. Right after LitParams both
// parameter images hold the meter's bytes, so a later EcritParams sends back,
// unchanged, every byte that nothing has set in between.
// Indexes come from meter/parameter_map.h. An index outside an image throws
// std::out_of_range.
#include <array>
#include <cstdint>
#include <string>

namespace meter {

class Dorvane;

class ParameterBlock {
 public:
  static constexpr int kParamsSize = 257;     // indexes 0 to 256
  static constexpr int kVariablesSize = 129;  // indexes 0 to 128

  std::array<std::uint8_t, kParamsSize> ParamsLus{};
  std::array<std::uint8_t, kParamsSize> ParamsAEcrire{};
  std::array<std::uint8_t, kVariablesSize> VariablesLues{};

  // Read accessors (ParamsLus).
  std::uint8_t ReadByteParams(int index) const;
  // The single at index..index+3, widened; 0 when all four bytes are 0xFF.
  double LitFloatParams(int index) const;
  // The signed word at index, index+1 (a raw value above 32767 reads negative).
  std::int32_t LitMotParams(int index) const;
  std::int32_t ReadLongParams(int index) const;
  // `LongueurMax` characters from index on (ANSI code page, as UTF-8),
  // trimmed of spaces at both ends.
  std::string LitChaineParams(int index, int LongueurMax) const;

  // Write accessors (ParamsAEcrire).
  // A byte store; a value outside 0..255 throws std::out_of_range.
  void WriteByteParams(int index, int value);
  void EcritFloatParams(int index, double Valeur);  // stored as a single
  void EcritMotParams(int index, double Valeur);    // LSB(Valeur), MSB(Valeur)
  void WriteLongParams(int index, std::int32_t Valeur);
  // The first `LongueurMax` characters of `chaine` (UTF-8) in the ANSI code
  // page, the rest of the field filled with spaces. A character outside the
  // code page is stored as '?'.
  void EcritChaineParams(int index, int LongueurMax, const std::string& chaine);

  // The single at index..index+3 of VariablesLues (no 0xFF rule).
  double LitFloatVars(int index) const;

  // Bulk transfers through the command set; none of them stops on a
  // time-out: the caller looks at TimeOut afterwards.
  // Reads 0..132 and 200..253 into both parameter images (187 commands).
  void LitParams(Dorvane& meter);
  // Sends 0..134 of ParamsAEcrire, without the serial number (65..68) unless
  // `NumeroSerie` is non-zero, then 200..253.
  void EcritParams(Dorvane& meter, int NumeroSerie) const;
  // Reads live variables 0..46 into VariablesLues.
  void LitVariables(Dorvane& meter);
};

// Milliampere words: one output point is 16/1000 mA; with the offset, 4 mA is
// 0 points and 20 mA is 1000 points.
// Points for `Valeur` mA, rounded halves to even (1 mA without offset: 62).
std::int16_t Ma_Vers_M(double Valeur, int ofs);
// mA for `points`, rounded to two decimals.
double M_Vers_Ma(double points, int ofs);

}  // namespace meter
