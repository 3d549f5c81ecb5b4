#pragma once

#include <cstdint>

// True is -1 and False is 0, as the slot flags and the selector's result carry them.
enum Flag : std::int16_t { FlagFalse = 0, FlagTrue = -1 };
