#pragma once

#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_request.h"
#include "availability/driver_holiday_allowance.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"

class DriverAvailabilityService;
class QLabel;

// The signed-in driver's holiday allowance; none when nobody is signed in or it cannot be read,
// and the balance is then left out.
QCoro::Task<std::optional<DriverHolidayAllowance>>
signedInHolidayAllowance(DriverAvailabilityService *service);

// The driver's holiday allowance and, given a request's days, what the request leaves of it.
class DriverHolidayBalanceCard final : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHolidayBalanceCard)

public:
    explicit DriverHolidayBalanceCard(const DriverHolidayAllowance &allowance,
                                      std::optional<double> requestDays = std::nullopt,
                                      QWidget *parent = nullptr);
    ~DriverHolidayBalanceCard() override;

    QString headline() const;
    QString subtitle() const;
    // Empty when not shown.
    QString yearLine() const;
    QString impactLine() const;
    bool impactWarns() const { return m_impactWarns; }

private:
    QLabel *m_headline = nullptr;
    QLabel *m_subtitle = nullptr;
    QLabel *m_year = nullptr;
    QLabel *m_impact = nullptr;
    bool m_impactWarns = false;
};

// The status chip of an availability request.
class DriverAvailabilityStatusBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAvailabilityStatusBadge)

public:
    explicit DriverAvailabilityStatusBadge(AvailabilityRequestStatus status,
                                           QWidget *parent = nullptr);
    ~DriverAvailabilityStatusBadge() override;

    static QColor colorFor(AvailabilityRequestStatus status);
};
