/*
 * Holds a meter's parameter bytes in memory, converts them to and from typed values, and moves
 * them to and from the meter one byte per command. LitParams fills both parameter images; the read
 * accessors then look only at ParamsLus and the write accessors change only ParamsAEcrire, so a
 * value just set is not seen by a read. EcritParams sends the second image. LitVariables fills a
 * separate image for the live values. Two free functions convert between milliamperes and output
 * points.
 */
#include "meter/parameter_block.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "meter/ansi_text.h"
#include "meter/byte_split.h"
#include "meter/dorvane.h"
#include "meter/gestion_date.h"
#include "meter/number_text.h"
#include "meter/parameter_map.h"
#include "meter/read_ranges.h"
#include "meter/rounding.h"

namespace meter {

namespace {

constexpr double kPointsPerMilliampere = 62.5;  // 1000 points over 16 mA
constexpr double kOffsetPoints = 250;           // 4 mA
constexpr double kMilliamperesPerPoint = 16.0 / 1000.0;
constexpr double kOffsetMilliamperes = 4;

// Both numbers are known to be non-negative before they are widened and added, so the sum cannot
// overflow. In the 257-byte image a 4-byte value may start at 253 at the latest.
template <std::size_t N>
void CheckRange(const std::array<std::uint8_t, N>& image, int index, int length) {
  if (index < 0 || length < 0 ||
      static_cast<std::size_t>(index) + static_cast<std::size_t>(length) > image.size())
    throw std::out_of_range("parameter index " + std::to_string(index) + " (+" + std::to_string(length) +
                            ") is outside the image");
}

// Each byte is widened before its shift, so a high byte of 0x80 or more never reaches the sign bit
// of an int. Bytes 00 00 80 3F give 0x3F800000, the single 1.0.
template <std::size_t N>
std::uint32_t Bytes32(const std::array<std::uint8_t, N>& image, int index) {
  CheckRange(image, index, 4);
  const auto i = static_cast<std::size_t>(index);
  return static_cast<std::uint32_t>(image[i]) | static_cast<std::uint32_t>(image[i + 1]) << 8 |
         static_cast<std::uint32_t>(image[i + 2]) << 16 | static_cast<std::uint32_t>(image[i + 3]) << 24;
}

template <std::size_t N>
void Store32(std::array<std::uint8_t, N>& image, int index, std::uint32_t bits) {
  CheckRange(image, index, 4);
  const auto i = static_cast<std::size_t>(index);
  for (std::size_t k = 0; k < 4; ++k) image[i + k] = static_cast<std::uint8_t>(bits >> (8 * k));
}

}  // namespace

std::uint8_t ParameterBlock::ReadByteParams(int index) const {
  CheckRange(ParamsLus, index, 1);
  return ParamsLus[static_cast<std::size_t>(index)];
}

double ParameterBlock::LitFloatParams(int index) const {
  const std::uint32_t bits = Bytes32(ParamsLus, index);
  // Erased EEPROM reads as four 0xFF, which would be a NaN.
  if (bits == 0xFFFFFFFFu) return 0;
  return std::bit_cast<float>(bits);
}

std::int32_t ParameterBlock::LitMotParams(int index) const {
  CheckRange(ParamsLus, index, 2);
  const auto i = static_cast<std::size_t>(index);
  const int raw = ParamsLus[i] | ParamsLus[i + 1] << 8;
  // Two's complement by hand: FF FF is 65535 raw and reads as -1.
  return raw > 32767 ? raw - 65536 : raw;
}

std::int32_t ParameterBlock::ReadLongParams(int index) const {
  CheckRange(ParamsLus, index, 4);
  return LongDepuisOctets(std::span(ParamsLus).subspan(static_cast<std::size_t>(index), 4));
}

std::string ParameterBlock::LitChaineParams(int index, int LongueurMax) const {
  CheckRange(ParamsLus, index, LongueurMax);
  const auto first = ParamsLus.begin() + index;
  std::vector<std::uint8_t> codes(first, first + LongueurMax);
  // Only the space character is trimmed; a zero or 0xFF byte at either end stays in the text.
  const auto notSpace = [](std::uint8_t c) { return c != ' '; };
  const auto begin = std::find_if(codes.begin(), codes.end(), notSpace);
  const auto end = std::find_if(codes.rbegin(), codes.rend(), notSpace).base();
  // In a field of spaces the forward search stops at the end and the backward one at the start, so
  // the two cross; building a vector from them would be invalid.
  if (begin >= end) return {};
  return Utf8FromAnsi(std::vector<std::uint8_t>(begin, end));
}

void ParameterBlock::WriteByteParams(int index, int value) {
  CheckRange(ParamsAEcrire, index, 1);
  // Checked before the cast, which would silently turn 256 into 0.
  if (value < 0 || value > 255) throw std::out_of_range("value " + std::to_string(value) + " is not a byte");
  ParamsAEcrire[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(value);
}

void ParameterBlock::EcritFloatParams(int index, double Valeur) {
  Store32(ParamsAEcrire, index, std::bit_cast<std::uint32_t>(static_cast<float>(Valeur)));
}

void ParameterBlock::EcritMotParams(int index, double Valeur) {
  CheckRange(ParamsAEcrire, index, 2);
  const auto i = static_cast<std::size_t>(index);
  ParamsAEcrire[i] = LSB(Valeur);
  ParamsAEcrire[i + 1] = MSB(Valeur);
}

void ParameterBlock::WriteLongParams(int index, std::int32_t Valeur) {
  CheckRange(ParamsAEcrire, index, 4);
  const auto bytes = OctetsDepuisLong(Valeur);
  std::copy(bytes.begin(), bytes.end(), ParamsAEcrire.begin() + index);
}

void ParameterBlock::EcritChaineParams(int index, int LongueurMax, const std::string& chaine) {
  CheckRange(ParamsAEcrire, index, LongueurMax);
  const auto codes = AnsiFromUtf8(chaine);
  // The limit counts ANSI codes, after conversion, not UTF-8 bytes. Longer text is cut without an
  // error; two characters in an 8-byte field are followed by six spaces, which erase what was
  // there.
  const auto n = std::min(codes.size(), static_cast<std::size_t>(LongueurMax));
  const auto field = ParamsAEcrire.begin() + index;
  std::copy_n(codes.begin(), n, field);
  std::fill(field + static_cast<std::ptrdiff_t>(n), field + LongueurMax, std::uint8_t{' '});
}

double ParameterBlock::LitFloatVars(int index) const {
  return std::bit_cast<float>(Bytes32(VariablesLues, index));
}

// Overwrites any setting not yet sent within the ranges read; bytes outside them keep their former
// values in both images.
void ParameterBlock::LitParams(Dorvane& meter) {
  auto read = [&](int first, int last) {
    for (int i = first; i <= last; ++i) {
      const auto byte = meter.LitEEprom(i);
      ParamsLus[static_cast<std::size_t>(i)] = byte;
      ParamsAEcrire[static_cast<std::size_t>(i)] = byte;
    }
  };
  for (const auto range : kReadRanges) read(range.first, range.last);
}

void ParameterBlock::EcritParams(Dorvane& meter, int NumeroSerie) const {
  for (int i = pm::kReadFirst; i <= pm::kWriteLast; ++i) {
    // Leaving out the serial number saves four commands: 185 writes go out instead of 189.
    if (NumeroSerie == 0 && i >= pm::kSerialNumber && i <= pm::kSerialNumberEnd) continue;
    meter.EcritEEprom(i, ParamsAEcrire[static_cast<std::size_t>(i)]);
  }
  for (int i = pm::kUpperFirst; i <= pm::kUpperLast; ++i)
    meter.EcritEEprom(i, ParamsAEcrire[static_cast<std::size_t>(i)]);
}

void ParameterBlock::LitVariables(Dorvane& meter) {
  for (int i = 0; i <= pm::kVariablesLast; ++i)
    VariablesLues[static_cast<std::size_t>(i)] = meter.LitVariable(i);
}

// Any non-zero `ofs` applies the offset: 12 mA is 750 points, less 250, so 500.
std::int16_t Ma_Vers_M(double Valeur, int ofs) {
  double points = Valeur * kPointsPerMilliampere;
  if (ofs != 0) points -= kOffsetPoints;
  // A current that no 16-bit word can hold takes the nearest end.
  if (std::isnan(points)) return 0;
  return static_cast<std::int16_t>(std::clamp(RoundHalfEven(points), -32768.0, 32767.0));
}

// The inverse, but not exact after rounding: 1 mA without offset is stored as 62 points, which is
// 0.992 mA and comes back as 0.99.
double M_Vers_Ma(double points, int ofs) {
  double milliamperes = points * kMilliamperesPerPoint;
  if (ofs != 0) milliamperes += kOffsetMilliamperes;
  return RoundToDecimals(milliamperes, 2);
}

}  // namespace meter
