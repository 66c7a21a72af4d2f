#include "platform/ui/guarded_application.h"

#include <QEvent>
#include <QMenu>
#include <exception>

#include "platform/async/detached.h"
#include "platform/ui/menu_placement.h"

namespace platform {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // Every popup menu of the program opens inward, inside its window; a menu is placed just
        // before it shows.
        if (event->type() == QEvent::Show && receiver->isWidgetType())
            if (auto *menu = qobject_cast<QMenu *>(receiver))
                ui::keepMenuInsideWindow(menu);
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEventLoopFailure(std::current_exception());
        return false;
    }
}

} // namespace platform
