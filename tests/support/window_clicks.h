#pragma once

#include <QPoint>
#include <Qt>

class QComboBox;
class QString;
class QWidget;

namespace testsupport {

// A click the way the user's pointer makes one: the press and the release go to the top-level
// window at the widget's point (its centre when none is given), and Qt finds the widget under
// that point. Whatever lies over the widget there takes the click, as it would on the screen.
void clickInWindow(const QWidget *widget, QPoint at = QPoint(-1, -1),
                   Qt::MouseButton button = Qt::LeftButton);

// The widget that a press at the widget's point (its centre when none is given) reaches first.
QWidget *widgetUnderPointer(const QWidget *widget, QPoint at = QPoint(-1, -1));

// Chooses an entry of a drop-down as a user does, whatever form its list takes in this run: a
// click on the field, then a click where the list that opened draws the entry (the phone's sheet
// rising inside the window, or the desktop's pop-up). False when no list opened, the entry is not
// in it, or the choice did not become the field's.
bool chooseInDropDown(QComboBox *field, const QString &entry);

} // namespace testsupport
