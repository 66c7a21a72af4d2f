#pragma once

#include <QString>

#include "platform/json/json.h"

namespace platform::json {

// How a loosely typed value reads as text where the system shows or compares it: null is
// "null", a real keeps its point (3.0 reads "3.0"), lists read "[a, 5]" and maps "{k: v}".
QString textForm(const Json &value);

// A real written the same way: the shortest digits that read back as the same value, plain
// from 1e-6 to below 1e21 (integral values with ".0"), else in exponent form ("1e+21", "1.5e-7").
QString doubleText(double value);

} // namespace platform::json
