#pragma once

#include <QString>

#include "platform/json/json.h"

namespace platform::json {

// How a loosely typed value reads as text where the system shows or compares it: null is
// "null", a real keeps its point (3.0 reads "3.0"), lists read "[a, 5]" and maps "{k: v}".
QString textForm(const Json &value);

// A real written the same way: shortest round-trip digits, integral values with ".0".
QString doubleText(double value);

} // namespace platform::json
