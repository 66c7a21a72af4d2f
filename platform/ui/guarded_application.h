#pragma once

#include <QApplication>

namespace platform {

// The program's application object: the last guard at the event loop's edge. An exception that a
// slot, timer or event handler lets escape would otherwise end the program; here it is logged and
// reported as a failed action (reportEventLoopFailure), the event reads as not handled, and the
// program keeps running. Code still catches its own failures where they happen: this is only for
// what gets past them.
class GuardedApplication final : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuardedApplication)

public:
    GuardedApplication(int &argc, char **argv);
    ~GuardedApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace platform
