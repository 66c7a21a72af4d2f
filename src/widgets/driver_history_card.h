#pragma once

#include <QAbstractButton>
#include <functional>

#include "checks/walkaround_check.h"
#include "time/company_clock.h"

class QLabel;

// One submitted check in the driver's history lists: the vehicle, its result, when it started
// and finished, the mileage and who checked it. With a tap action the whole card opens the
// check; with a vehicle action the vehicle name is a link of its own.
class DriverHistoryCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHistoryCard)

public:
    DriverHistoryCard(const WalkaroundCheck &check, const CompanyClock &clock,
                      std::function<void()> onTap, std::function<void()> onVehicleTap,
                      QWidget *parent = nullptr);
    ~DriverHistoryCard() override;

    // The mileage line, none when neither reading formats.
    static std::optional<QString> mileageLine(const WalkaroundCheck &check);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_tappable;
};
