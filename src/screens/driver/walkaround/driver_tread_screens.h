/*
 * The tread chooser and the tread form, each a thin subclass that fills in the hooks of a shared
 * reading screen. The chooser keeps the latest check per vehicle for its cards, while the form
 * keeps the readings entered so far and copies them into the check on saving.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "screens/driver/walkaround/driver_reading_screen_base.h"

class TyreTreadDepthCard;

// "/driver/port-tread": the vehicles a driver may log tread for, each with its latest tread
// check.
class DriverPortTreadScreen final : public DriverReadingChooser
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverPortTreadScreen)

public:
    explicit DriverPortTreadScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverPortTreadScreen() override;

protected:
    bool enabledFor(const Company &company) const override;
    void takeChecks(const QList<WalkaroundCheck> &checks) override;
    QWidget *vehicleCard(const Vehicle &vehicle, std::function<void()> open) const override;

private:
    // Keyed by vehicle id; no entry means no tread check was found for that vehicle.
    QHash<QString, WalkaroundCheck> m_latest;
};

// "/driver/record-tread": one vehicle's odometer and tread depths, saved as a readings-only
// check.
class DriverRecordTreadScreen final : public DriverReadingForm
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverRecordTreadScreen)

public:
    DriverRecordTreadScreen(platform::Router &router, QString vehicleId, QString registration,
                            std::optional<double> mileage, QWidget *parent = nullptr);
    ~DriverRecordTreadScreen() override;

protected:
    bool enabledFor(const Company &company) const override;
    // Needs both a mileage that parses and a complete set of depths, where the dual rear and spare
    // rules decide what complete means.
    bool readingsAllowSave() const override;
    QString blockingMessage() const override;
    QString mileageFieldText(double mileage) const override;
    void refreshReadings() override;
    void fillCheck(WalkaroundCheck &check) const override;
    QCoro::Task<> saveCheck(WalkaroundCheck check, QString operationId) override;

private:
    bool includeDualRear() const;
    bool includeSpare() const;

    // The form's own copy of the depths; the card is refilled from it.
    QList<TyreTreadReading> m_readings;
    TyreTreadDepthCard *m_card = nullptr;
};
