#pragma once
// .NET-style invariant number formatting, the numeric half of Format.h.
//
// Rounding follows .NET Core: standard formats with a precision (F2, N0, P2,
// G5) round the exact binary value to the nearest result, an exact tie going
// to the even digit (0.125 "F2" -> "0.12"); custom formats ("0.00", "#,##0")
// first take 15 significant digits of a double (7 of a float) and round that
// decimal half away from zero, so 2.5 "0" -> "3", 0.125 "0.00" -> "0.13" and
// 1.005 "0.00" -> "1.01" (1.005 is 1.00499999999999989... in binary, but its
// 15-digit text is 1.00500000000000). Integers are exact and round half away
// from zero everywhere.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::NumberFormat {

std::string FormatSigned(int64_t value, std::string_view format);
std::string FormatUnsigned(uint64_t value, std::string_view format);
std::string FormatDouble(double value, std::string_view format);
std::string FormatFloat(float value, std::string_view format);

}  // namespace platform::NumberFormat
