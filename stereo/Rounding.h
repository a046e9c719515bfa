#pragma once

#include <cmath>

// Nearest integer, a half going to the even neighbour, whatever rounding
// mode the host process left the floating-point unit in.
inline double RoundHalfEven(double Value)
{
    const double Floor = std::floor(Value);
    const double Fraction = Value - Floor;
    if (Fraction > 0.5 || (Fraction == 0.5 && std::fmod(Floor, 2.0) != 0.0))
        return Floor + 1.0;
    return Floor;
}
