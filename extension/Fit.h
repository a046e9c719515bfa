#pragma once
// Where a picture goes in the thumbnail bitmap: as large as fits, aspect kept,
// centred. Plain arithmetic, built and tested on every target.

#include "Geometry.h"

#include <cstdint>

// BW x BH is the bitmap, PW x PH the picture (both at least 1).
TRect FitPicture(std::int32_t BW, std::int32_t BH, std::int32_t PW, std::int32_t PH);
