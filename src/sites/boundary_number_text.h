#pragma once

#include <QString>
#include <optional>

// The number texts of every boundary form (depot, zone and clock-out editors): what a typed text
// reads as, and how stored numbers are written back into the fields.
namespace BoundaryNumberText {

// The trimmed text as an integer; blank, fractions and anything else are none.
std::optional<int> wholeNumber(const QString &text);
// The trimmed text as a finite decimal; "NaN", "Infinity" and overflow are none.
std::optional<double> decimal(const QString &text);
// The value with exactly the given number of decimals, halves rounded away from zero on the
// stored value itself; a value that rounds to zero is written without a minus sign.
QString fixed(double value, int decimals);
// Six decimals, as coordinates are written back into the fields.
QString coordinate(double value);
// Rounded to a whole number, halves away from zero, as radii and tolerances are shown.
QString wholeMetres(double value);

} // namespace BoundaryNumberText
