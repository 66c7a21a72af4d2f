// The time picker of WidgetDialogs: a small form of its own, opened like any caller's form so
// that no nested event loop runs.
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"

namespace platform::ui {

namespace {

QDialog *pickerDialogShell(QWidget *host, const QString &title, const QString &helpText,
                           QWidget *field)
{
    auto *dialog = new QDialog(host);
    dialog->setObjectName(QStringLiteral("pickerDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    if (!helpText.isEmpty()) {
        auto *help = new QLabel(helpText);
        help->setObjectName(QStringLiteral("pickerHelpLabel"));
        layout->addWidget(help);
    }
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

} // namespace

QCoro::Task<std::optional<QTime>> WidgetDialogs::pickTime(TimePickRequest request)
{
    QWidget *host = m_host.data();
    if (host == nullptr)
        co_return std::nullopt;
    auto *edit = new QTimeEdit(request.initial);
    edit->setObjectName(QStringLiteral("pickerTimeEdit"));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    QPointer<QDialog> dialog(
        pickerDialogShell(host, QStringLiteral("Select time"), request.helpText, edit));
    const std::optional<int> result = co_await openAndAwait(dialog);
    std::optional<QTime> picked;
    if (dialog && result == QDialog::Accepted)
        picked = QTime(edit->time().hour(), edit->time().minute());
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace platform::ui
