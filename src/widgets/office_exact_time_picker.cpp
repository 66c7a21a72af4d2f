/*
 * Lets the user set a time of day from an hour list and a minute list in a dialog.
 * showOfficeExactTimePicker() runs it: it creates the dialog, waits for the answer, reads the time
 * only if it was accepted, and then disposes of the dialog.
 */
#include "widgets/office_exact_time_picker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/dialogs.h"
#include "widgets/office_style.h"

namespace {

QComboBox *exactTimeList(const char *name, const QString &label, int count, int selected)
{
    auto *combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    combo->setAccessibleName(label);
    for (int value = 0; value < count; ++value)
        combo->addItem(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')), value);
    // Values start at 0 without gaps, so a row's index is its value: 09:05 selects row 9 of the
    // hours and row 5 of the minutes. selectedTime() relies on the same match.
    combo->setCurrentIndex(selected);
    return combo;
}

} // namespace

OfficeExactTimeDialog::OfficeExactTimeDialog(QTime initial, const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("officeExactTimeDialog"));
    setWindowTitle(title);
    // An invalid QTime gives -1 for its hour and minute, which would leave both lists with nothing
    // selected, so midnight takes its place.
    const QTime time = initial.isValid() ? initial : QTime(0, 0);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("exactTimeTitleLabel"));
    OfficeFonts::apply(heading, 18, AppWeight::bold, AppPalette::ink);
    layout->addWidget(heading);

    auto *row = new QHBoxLayout;
    m_hour = exactTimeList("exactTimeHourCombo", QStringLiteral("Hour"), 24, time.hour());
    m_minute = exactTimeList("exactTimeMinuteCombo", QStringLiteral("Minute"), 60, time.minute());
    auto *colon = new QLabel(QStringLiteral(":"));
    OfficeFonts::apply(colon, 18, AppWeight::bold, AppPalette::ink);
    row->addWidget(m_hour, 1);
    row->addWidget(colon);
    row->addWidget(m_minute, 1);
    layout->addLayout(row);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("exactTimeCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *set = new QPushButton(QStringLiteral("Set"));
    set->setObjectName(QStringLiteral("exactTimeSetButton"));
    set->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(set, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(cancel);
    actions->addWidget(set);
    layout->addLayout(actions);
}

OfficeExactTimeDialog::~OfficeExactTimeDialog() = default;

QTime OfficeExactTimeDialog::selectedTime() const
{
    // Seconds are dropped: opened with 14:37:25 and set unchanged, the dialog gives 14:37:00.
    return QTime(m_hour->currentIndex(), m_minute->currentIndex());
}

QCoro::Task<std::optional<QTime>> showOfficeExactTimePicker(QWidget *parent, QTime initial,
                                                            QString title)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // The parent owns the dialog and may be destroyed during the wait. The QPointer is then null,
    // and the result is none.
    QPointer<OfficeExactTimeDialog> dialog(new OfficeExactTimeDialog(initial, title, parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<QTime> picked;
    if (dialog) {
        if (answer == QDialog::Accepted)
            picked = dialog->selectedTime();
        // Closing does not delete the dialog, so without this each call would leave one behind on
        // the parent.
        dialog->deleteLater();
    }
    co_return picked;
}
