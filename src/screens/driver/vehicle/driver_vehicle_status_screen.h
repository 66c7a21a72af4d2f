#pragma once

#include <QList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "fleet/driver_vehicle_availability.h"

class QVBoxLayout;
namespace platform {
class Router;
} // namespace platform

// The office's notices about vehicles, one short line each for the first five; shows nothing
// while they load, when they fail and when there are none.
class DriverVehicleAvailabilityBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleAvailabilityBanner)

public:
    static constexpr int maxLines = 5;

    // "REG: message (checked 2026-12-16)".
    static QString lineFor(const DriverVehicleAvailability &notice);
    // The notices the office published for the driver's vehicles; none when the read fails,
    // which leaves the rest of a page as it is.
    static QCoro::Task<QList<DriverVehicleAvailability>> readNotices();

    explicit DriverVehicleAvailabilityBanner(QWidget *parent = nullptr);
    ~DriverVehicleAvailabilityBanner() override;

    bool isLoaded() const { return m_loaded; }
    QStringList shownLines() const;

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> _load();
    void showNotices(const QList<DriverVehicleAvailability> &notices);

    QVBoxLayout *m_column = nullptr;
    bool m_loaded = false;
};

// "/driver/vehicle-status": the vehicle updates the office published, read-only.
class DriverVehicleStatusScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleStatusScreen)

public:
    explicit DriverVehicleStatusScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverVehicleStatusScreen() override;

    DriverVehicleAvailabilityBanner *banner() const { return m_banner; }

private:
    DriverVehicleAvailabilityBanner *m_banner = nullptr;
};
