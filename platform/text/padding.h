#pragma once

#include <QString>

namespace platform::text {

// The decimal digits of the value, zero-filled on the left to at least width digits, the minus
// sign (if any) in front of the zeros: zeroPadded(7, 2) is "07", zeroPadded(-5, 4) "-0005",
// zeroPadded(12345, 4) "12345".
QString zeroPadded(qint64 value, int width);

} // namespace platform::text
