#pragma once

#include <QString>

class QComboBox;

namespace testsupport {

// Picks an entry of a drop-down as a user does: a click on the closed drop-down opens its list,
// the arrow keys go to the entry with that text and Return takes it. False when the list did not
// open or has no such entry.
bool pickFromDropDown(QComboBox *combo, const QString &text);

} // namespace testsupport
