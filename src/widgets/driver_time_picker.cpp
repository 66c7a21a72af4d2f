/*
 * Asks for a time of day without blocking, in a sheet on touch and in a small dialog otherwise.
 * Both ways give an optional time, empty when nothing was picked. The host is held weakly, and a
 * host that is already gone gives the empty answer before anything opens.
 */
#include "widgets/driver_time_picker.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "platform/ui/picker_sheet.h"
#include "platform/ui/time_field.h"

DriverTimeEditPicker::DriverTimeEditPicker(QWidget *host)
    : m_host(host)
{ }

QCoro::Task<std::optional<QTime>> DriverTimeEditPicker::pickTime(QString title, QTime initial)
{
    if (!m_host)
        co_return std::nullopt;
    if (platform::ui::pickerForm() == platform::ui::PickerForm::touch) {
        platform::ui::TimePickRequest request{.initial = initial};
        const std::optional<QTime> time
            = co_await platform::ui::pickTimeInSheet(m_host, std::move(title), std::move(request));
        co_return time;
    }
    // The dialog is a child of the host and dies with it, possibly while the coroutine is
    // suspended; the QPointer then turns null instead of dangling.
    QPointer<QDialog> dialog = new QDialog(m_host);
    dialog->setObjectName(QStringLiteral("timePickerDialog"));
    dialog->setWindowTitle(title);
    // Light whatever the system theme: white surface, dark text.
    dialog->setStyleSheet(
        AppTheme::sheet(QStringLiteral("QDialog { background: white; } QTimeEdit, QLabel "
                                       "{ color: {ink}; background: white; }")));
    auto *layout = new QVBoxLayout(dialog);
    auto *edit = new platform::ui::TimeField(initial, dialog);
    edit->setObjectName(QStringLiteral("timeEdit"));
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    std::optional<QTime> picked;
    // The field belongs to the dialog, so it may be read only while the dialog still exists.
    if (dialog && result == QDialog::Accepted)
        picked = edit->time();
    if (dialog)
        dialog->deleteLater();
    co_return picked;
}
