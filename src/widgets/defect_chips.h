#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include "checks/defect.h"
#include "fleet/vehicle.h"

// The label, colour and icon a defect chip or badge is drawn with.
struct DefectChipStyle
{
    QString label;
    QColor color;
    // A Material ligature; empty for a chip without an icon.
    QString icon;

    bool operator==(const DefectChipStyle &) const = default;
};

namespace DefectChipStyles {
DefectChipStyle of(DefectStatus status);
DefectChipStyle of(DefectSeverity severity);
DefectChipStyle of(VehicleOperationalStatus status);
// "Available", "Restricted", "Out of service".
QString vehicleStatusLabel(VehicleOperationalStatus status);
} // namespace DefectChipStyles

// A compact chip of a defect's status: its label in the status colour, outlined at 40 % and
// filled at 8 % of it.
class DefectStatusChip final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefectStatusChip)

public:
    explicit DefectStatusChip(DefectStatus status, QWidget *parent = nullptr);
    ~DefectStatusChip() override;

    DefectStatus status() const { return m_status; }

private:
    DefectStatus m_status;
};

// A pill of a defect's severity: filled at 12 % and outlined at 50 % of its colour.
class DefectSeverityBadge final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DefectSeverityBadge)

public:
    explicit DefectSeverityBadge(DefectSeverity severity, QWidget *parent = nullptr);
    ~DefectSeverityBadge() override;

    DefectSeverity severity() const { return m_severity; }

private:
    DefectSeverity m_severity;
};

// A compact chip of a vehicle's operational status, with its icon before the label.
class VehicleOperationalStatusChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleOperationalStatusChip)

public:
    explicit VehicleOperationalStatusChip(VehicleOperationalStatus status,
                                          QWidget *parent = nullptr);
    ~VehicleOperationalStatusChip() override;

    VehicleOperationalStatus status() const { return m_status; }
    QString label() const;

private:
    VehicleOperationalStatus m_status;
};
