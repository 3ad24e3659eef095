#pragma once
// The one rounding rule of the system: to the nearest whole number, halves to
// the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
namespace meter {

double RoundHalfEven(double value);

}  // namespace meter
