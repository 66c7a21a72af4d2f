#pragma once

#include <QDialog>
#include <functional>

#include "comms/alert.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"

class QPushButton;

// An alert's severity as a pill: its label in its colour on the colour at 12 %, border at 50 %.
class AlertSeverityBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertSeverityBadge)

public:
    explicit AlertSeverityBadge(AlertSeverity severity, QWidget *parent = nullptr);
    ~AlertSeverityBadge() override;

    AlertSeverity severity() const { return m_severity; }
    static StatusBadgeColors colorsOf(AlertSeverity severity);

private:
    AlertSeverity m_severity;
};

// An alert's status as a compact chip: on the colour at 8 %, border at 40 %.
class AlertStatusChip final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertStatusChip)

public:
    explicit AlertStatusChip(AlertStatus status, QWidget *parent = nullptr);
    ~AlertStatusChip() override;

    AlertStatus status() const { return m_status; }
    static StatusBadgeColors colorsOf(AlertStatus status);

private:
    AlertStatus m_status;
};

// One alert in full, with the actions its caller gives. Acknowledge and resolve run the given
// action (which closes the dialog itself when it wants to); "Close" appears only without either.
// "Driver profile" closes the dialog and goes to the driver's page.
class AlertDetailDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AlertDetailDialog)

public:
    using Action = std::function<void()>;

    AlertDetailDialog(const Alert &alert, const CompanyClock &clock, Action acknowledge,
                      Action resolve, QWidget *parent = nullptr);
    ~AlertDetailDialog() override;

    // The labels of the action buttons, left to right.
    QStringList actionLabels() const;
    QPushButton *actionButton(const QString &label) const;
};
