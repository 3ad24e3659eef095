#include "meter/rounding.h"

#include <cfenv>
#include <cmath>

namespace meter {

double RoundHalfEven(double value) {
  // nearbyint follows the current rounding mode; the default mode is to-nearest-even,
  // but a library could have changed it, so set it for the call.
  const int previous = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value);
  std::fesetround(previous);
  return rounded;
}

}  // namespace meter
