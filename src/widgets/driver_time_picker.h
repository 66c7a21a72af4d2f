#pragma once

#include <QPointer>
#include <QString>
#include <QTime>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

// Asking the driver for a time of day. Screens hold one of these so that tests can answer it
// from a script instead of a dialog.
class DriverTimePicker
{
public:
    virtual ~DriverTimePicker() = default;

    // The picked time; none when dismissed.
    virtual QCoro::Task<std::optional<QTime>> pickTime(QString title, QTime initial) = 0;
};

// A small light dialog with a time field, window-modal over the host, without a nested loop; on
// the phone build the touch picker sheet instead.
class DriverTimeEditPicker final : public DriverTimePicker
{
public:
    explicit DriverTimeEditPicker(QWidget *host);

    QCoro::Task<std::optional<QTime>> pickTime(QString title, QTime initial) override;

private:
    QPointer<QWidget> m_host;
};
