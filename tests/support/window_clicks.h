#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace testsupport {

// A click the way the user's pointer makes one: the press and the release go to the top-level
// window at the widget's point (its centre when none is given), and Qt finds the widget under
// that point. Whatever lies over the widget there takes the click, as it would on the screen.
void clickInWindow(const QWidget *widget, QPoint at = QPoint(-1, -1),
                   Qt::MouseButton button = Qt::LeftButton);

// The widget that a press at the widget's point (its centre when none is given) reaches first.
QWidget *widgetUnderPointer(const QWidget *widget, QPoint at = QPoint(-1, -1));

} // namespace testsupport
