#pragma once
// Random (version 4) identifiers as text.

#include <string>

namespace platform {

// 36 lower-case characters, "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", from 122
// bits of the system's entropy source (never from the seedable Random).
std::string NewGuidText();

}  // namespace platform
