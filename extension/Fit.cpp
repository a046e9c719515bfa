#include "Fit.h"

#include "Rounding.h"

TRect FitPicture(std::int32_t BW, std::int32_t BH, std::int32_t PW, std::int32_t PH)
{
    // The width fit is compared in double: for a tall picture it may exceed
    // any 32-bit height before the height fit replaces it.
    std::int32_t NewWidth = BW;
    const double WidthFitHeight =
        RoundHalfEven(BW * (static_cast<double>(PH) / static_cast<double>(PW)));
    std::int32_t NewHeight;
    if (BH < WidthFitHeight) {
        NewHeight = BH;
        NewWidth = static_cast<std::int32_t>(
            RoundHalfEven(BH * (static_cast<double>(PW) / static_cast<double>(PH))));
    } else {
        NewHeight = static_cast<std::int32_t>(WidthFitHeight);
    }
    const std::int32_t X = (BW - NewWidth) / 2;
    const std::int32_t Y = (BH - NewHeight) / 2;
    return TRect{X, Y, X + NewWidth, Y + NewHeight};
}
