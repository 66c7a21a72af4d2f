/*
 * Logs a message and shows it in one place: inside the topmost dialog over the window if that
 * takes it, otherwise in a bar near the window's bottom edge that is deleted after the duration.
 */
#include "platform/ui/transient_message.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QWidget>

#include "platform/time/timer.h"
#include "platform/ui/dialog_shell.h"

namespace platform::ui {

namespace {
Q_LOGGING_CATEGORY(lcTransient, "plimsorra.ui.message")
}

void showTransientMessage(QWidget *window, const QString &text, std::chrono::milliseconds duration)
{
    qCInfo(lcTransient).noquote() << text;
    if (window == nullptr)
        return;
    // While a dialog is open over the window the message belongs inside it, where the user is
    // looking, not behind it or over its buttons.
    if (QDialog *dialog = topmostShellDialog(window);
        dialog && showShellMessage(dialog, text, duration))
        return;
    // Only direct children are searched, so a bar of the same name deeper in the window stays.
    for (QFrame *old :
         window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    auto *bar = new QFrame(window);
    bar->setObjectName(QStringLiteral("snackBar"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 12, 16, 12);
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    // A 400 pixel window gives 368, a 1000 pixel one 560, and a 100 pixel one the minimum of 120.
    const int width = qMin(window->width() - 32, 560);
    bar->setFixedWidth(qMax(width, 120));
    // The move below needs the bar's height, so it is sized first.
    bar->adjustSize();
    bar->move((window->width() - bar->width()) / 2, window->height() - bar->height() - 16);
    bar->show();
    bar->raise();
    platform::Timer::singleShot(duration, bar, [bar] { bar->deleteLater(); });
}

} // namespace platform::ui
