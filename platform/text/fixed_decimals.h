#pragma once

#include <QString>

namespace platform::text {

// The value with exactly `decimals` decimals (0 to 12), rounded on its exact stored binary value
// with halves away from zero: 598.125 (stored exactly) gives "598.13", 1.005 (stored just below)
// "1.00", 0.0078125 to six decimals "0.007813". A value that rounds to zero is written without a
// minus sign. Other counts and non-finite values are written as QString::number writes them.
QString fixedDecimals(double value, int decimals);

} // namespace platform::text
