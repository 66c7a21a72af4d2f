#include "platform/ui/guarded_application.h"

#include <exception>

#include "platform/async/detached.h"

namespace platform {

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEventLoopFailure(std::current_exception());
        return false;
    }
}

} // namespace platform
