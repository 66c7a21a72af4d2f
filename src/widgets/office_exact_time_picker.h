#pragma once

#include <QDialog>
#include <QString>
#include <QTime>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;

// An exact time of day chosen as an hour (00–23) and a minute (00–59) from two lists, for the
// office's planning dialogs, where a clock face or quarter-hour steps would not do.
class OfficeExactTimeDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeExactTimeDialog)

public:
    OfficeExactTimeDialog(QTime initial, const QString &title, QWidget *parent = nullptr);
    ~OfficeExactTimeDialog() override;

    // The hour and minute selected now.
    QTime selectedTime() const;

private:
    QComboBox *m_hour = nullptr;
    QComboBox *m_minute = nullptr;
};

// Opens the dialog window-modal over the parent and completes with the time set, or none when
// it is cancelled or dismissed. The title defaults to "Choose time".
QCoro::Task<std::optional<QTime>> showOfficeExactTimePicker(QWidget *parent, QTime initial,
                                                            QString title
                                                            = QStringLiteral("Choose time"));
