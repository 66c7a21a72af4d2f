/*
 * Keeps the mouse wheel from changing combo boxes and spin boxes that lack focus. An
 * application-wide event filter withholds the turn from such a box and sends it to the nearest
 * enclosing scroll area.
 */
#include "app/ui/scroll_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace scroll_wheel_guard_detail {

bool choosesAValue(const QObject *object)
{
    return qobject_cast<const QComboBox *>(object) != nullptr
        || qobject_cast<const QAbstractSpinBox *>(object) != nullptr;
}

} // namespace scroll_wheel_guard_detail

ScrollWheelGuard::ScrollWheelGuard(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

ScrollWheelGuard::~ScrollWheelGuard()
{
    qApp->removeEventFilter(this);
}

bool ScrollWheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    namespace d = scroll_wheel_guard_detail;
    if (!d::choosesAValue(watched))
        return false;
    auto *box = static_cast<QWidget *>(watched);
    // Polish arrives before a widget is first shown, early enough to change its policy.
    // StrongFocus still accepts Tab and clicks.
    if (event->type() == QEvent::Polish) {
        // Left at wheel focus, the turn itself would focus the box before it is delivered.
        if (box->focusPolicy() == Qt::WheelFocus)
            box->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (event->type() != QEvent::Wheel || box->hasFocus())
        return false;
    for (QWidget *outer = box->parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(outer)) {
            QCoreApplication::sendEvent(area->viewport(), event);
            return true;
        }
    }
    // Returning true hides the turn from the box, while the ignored state lets Qt offer it to the
    // parent widget.
    event->ignore();
    return true;
}
