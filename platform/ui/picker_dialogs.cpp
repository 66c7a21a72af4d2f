// The date and time pickers of WidgetDialogs: small forms of their own, opened like any caller's
// form so that no nested event loop runs.
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/picker_sheet.h"
#include "platform/ui/time_field.h"

namespace platform::ui {

namespace {

// The dialog around a picker's field: the help line above it, OK and Cancel below. Its parts are
// named from the prefix ("<prefix>Dialog", "<prefix>HelpLabel") for tests to find.
QDialog *pickerDialogShell(QWidget *host, const QString &title, const QString &helpText,
                           QWidget *field, const QString &namePrefix)
{
    auto *dialog = new QDialog(host);
    dialog->setObjectName(namePrefix + QStringLiteral("Dialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    if (!helpText.isEmpty()) {
        auto *help = new QLabel(helpText);
        help->setTextFormat(Qt::PlainText);
        help->setObjectName(namePrefix + QStringLiteral("HelpLabel"));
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

QCoro::Task<std::optional<QDate>> WidgetDialogs::pickDate(DatePickRequest request)
{
    QWidget *host = m_host.data();
    if (host == nullptr)
        co_return std::nullopt;
    if (pickerForm() == PickerForm::touch) {
        const std::optional<QDate> day = co_await pickDateInSheet(m_host, std::move(request));
        co_return day;
    }
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickCalendar"));
    if (request.first.isValid())
        calendar->setMinimumDate(request.first);
    if (request.last.isValid())
        calendar->setMaximumDate(request.last);
    if (request.initial.isValid())
        calendar->setSelectedDate(request.initial);
    QPointer<QDialog> dialog(pickerDialogShell(host, request.title, request.helpText, calendar,
                                               QStringLiteral("datePick")));
    // A double click or Enter on a day picks it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog.data(), &QDialog::accept);
    const std::optional<int> result = co_await openAndAwait(dialog);
    std::optional<QDate> picked;
    if (dialog && result == QDialog::Accepted)
        picked = calendar->selectedDate();
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

QCoro::Task<std::optional<QTime>> WidgetDialogs::pickTime(TimePickRequest request)
{
    QWidget *host = m_host.data();
    if (host == nullptr)
        co_return std::nullopt;
    if (pickerForm() == PickerForm::touch) {
        const std::optional<QTime> time
            = co_await pickTimeInSheet(m_host, QStringLiteral("Select time"), std::move(request));
        co_return time;
    }
    auto *edit = new TimeField(request.initial);
    edit->setObjectName(QStringLiteral("pickerTimeEdit"));
    QPointer<QDialog> dialog(pickerDialogShell(host, QStringLiteral("Select time"),
                                               request.helpText, edit, QStringLiteral("picker")));
    const std::optional<int> result = co_await openAndAwait(dialog);
    std::optional<QTime> picked;
    if (dialog && result == QDialog::Accepted)
        picked = QTime(edit->time().hour(), edit->time().minute());
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}

} // namespace platform::ui
