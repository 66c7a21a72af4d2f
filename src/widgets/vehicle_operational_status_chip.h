#pragma once

#include "fleet/vehicle.h"
#include "widgets/async_state_card.h"

// A vehicle's operational status as a compact chip: "Available" (green, tick), "Restricted"
// (amber, warning) or "Out of service" (red, no entry); the colour at 8 % behind, 40 % border.
class VehicleOperationalStatusChip final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VehicleOperationalStatusChip)

public:
    explicit VehicleOperationalStatusChip(VehicleOperationalStatus status,
                                          QWidget *parent = nullptr);
    ~VehicleOperationalStatusChip() override;

    VehicleOperationalStatus status() const { return m_status; }
    static QString labelOf(VehicleOperationalStatus status);

private:
    VehicleOperationalStatus m_status;
};
