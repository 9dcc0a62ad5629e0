#pragma once
// .NET-style invariant date and time-span formatting, the date half of Format.h.

#include <string>
#include <string_view>

#include "platform/core/DateTime.h"
#include "platform/core/TimeSpan.h"

namespace platform::DateFormat {

// Standard one-letter formats (d D f F g G M m O o R r s t T u U Y y; empty
// is "G") and custom ones: yyyy yy y, MMMM MMM MM M, dddd ddd dd d, HH H,
// hh h (12-hour), mm m, ss s, f.. and F.. (fractions), tt t, z zz zzz, K,
// ':' '/' and quoted or backslash-escaped literals.
std::string FormatDate(DateTime value, std::string_view format);

// "c" (and empty) "[-][d.]hh:mm:ss[.fffffff]", "g", "G", and custom d h hh
// m mm s ss f.. F.. with literals quoted or escaped ("mm\\:ss").
std::string FormatTimeSpan(TimeSpan value, std::string_view format);

}  // namespace platform::DateFormat
