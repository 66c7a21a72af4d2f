#pragma once

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"
#include "fleet/vehicle.h"
#include "widgets/driver_home_views.h"

class QLabel;

// One vehicle of a readings chooser, tappable as a whole: an icon tile, the registration in
// bold, the lines under it and a chevron, on the driver card surface. Its text is the
// registration and the lines, one a line, which is also what a screen reader says.
class DriverReadingVehicleCard : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReadingVehicleCard)

public:
    DriverReadingVehicleCard(const QString &icon, const QString &registration, QStringList lines,
                             std::function<void()> onTap, QWidget *parent = nullptr);
    ~DriverReadingVehicleCard() override;

    QString registration() const { return m_registration; }
    // What is shown under the registration, in order.
    const QStringList &lines() const { return m_lines; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_registration;
    QStringList m_lines;
};

// A vehicle of the fuel chooser: its meta line when there is one, its latest fuel and AdBlue.
class DriverFuelVehicleCard final : public DriverReadingVehicleCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFuelVehicleCard)

public:
    DriverFuelVehicleCard(const Vehicle &vehicle, std::optional<FuelLevelReading> fuel,
                          std::optional<AdBlueLevelReading> adBlue, std::function<void()> onTap,
                          QWidget *parent = nullptr);
    ~DriverFuelVehicleCard() override;
};

// A vehicle of the tread chooser: its meta line when there is one and its latest tread check.
class DriverTreadVehicleCard final : public DriverReadingVehicleCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTreadVehicleCard)

public:
    DriverTreadVehicleCard(const Vehicle &vehicle, const std::optional<WalkaroundCheck> &latest,
                           std::function<void()> onTap, QWidget *parent = nullptr);
    ~DriverTreadVehicleCard() override;
};

// One message on the driver card surface beside an icon tile, in grey semi-bold. The label
// carries the name the owner gives, so a page can be asked what it says.
class DriverReadingEmptyCard : public DriverHomeSurfaceCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReadingEmptyCard)

public:
    DriverReadingEmptyCard(const QString &icon, const QString &message, const QString &labelName,
                           QWidget *parent = nullptr);
    ~DriverReadingEmptyCard() override;

    QString message() const;
    void setMessage(const QString &message);

private:
    QLabel *m_label = nullptr;
};

class DriverFuelEmptyCard final : public DriverReadingEmptyCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFuelEmptyCard)

public:
    explicit DriverFuelEmptyCard(const QString &message, QWidget *parent = nullptr);
    ~DriverFuelEmptyCard() override;
};

class DriverTreadEmptyCard final : public DriverReadingEmptyCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTreadEmptyCard)

public:
    explicit DriverTreadEmptyCard(const QString &message, QWidget *parent = nullptr);
    ~DriverTreadEmptyCard() override;
};

// The save button of the fuel form: the driver call to action with the save icon, reading
// "Saving…" and showing a spinner while busy.
class DriverFuelPrimaryButton final : public DriverPremiumCtaButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverFuelPrimaryButton)

public:
    DriverFuelPrimaryButton(const QString &label, std::function<void()> action, bool enabled = true,
                            bool busy = false, QWidget *parent = nullptr);
    ~DriverFuelPrimaryButton() override;
};
