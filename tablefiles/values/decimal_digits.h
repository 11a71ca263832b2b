#pragma once
// The binary DECIMAL layout's tables: a decimal value is kept in groups of nine digits, four
// bytes each, and a part of d digits (d below 9) in the bytes kDigitBytes[d] gives.
#include <cstdint>

namespace decimal_digits {

inline constexpr int kDigitBytes[10] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
inline constexpr uint32_t kPowersOfTen[10] = {1,        10,        100,        1000,      10000,
                                              100000,   1000000,   10000000,   100000000, 1000000000};

} // namespace decimal_digits
