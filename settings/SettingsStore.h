#pragma once
// The three per-user settings, kept under HKEY_CURRENT_USER. Neither call
// ever fails its caller: errors leave defaults (reading) or stop the writing.

#include <cstdint>

void ReadSettings(std::int32_t& Mode, bool& SwapLR, bool& DisableMPOParallax);
void WriteSettings(std::int32_t Mode, bool SwapLR, bool DisableMPOParallax);
