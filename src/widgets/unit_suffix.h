#pragma once

#include <QString>

class QLabel;
class QLineEdit;

// The unit drawn inside a number field, at its right edge ("mi", "km", "mm"), with the text kept
// clear of it. An empty unit hides it. The field also carries the unit as its "unitSuffix"
// property, which is what tests and accessibility read.
namespace UnitSuffix {

void set(QLineEdit *field, const QString &unit);
// The label drawn inside the field, or null before a unit was first set.
QLabel *labelOf(const QLineEdit *field);

} // namespace UnitSuffix
