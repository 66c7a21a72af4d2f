#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/level_readings.h"
#include "fleet/vehicle.h"

class AdBlueLevelBarSelector;
class DriverPremiumCtaButton;
class FuelLevelBarSelector;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// One set of run-out readings as the form hands it on.
struct RunOutReadingsValue
{
    double mileage = 0;
    FuelLevelReading fuelLevel = FuelLevelReading::empty;
    AdBlueLevelReading adblueLevel = AdBlueLevelReading::na;
};

// The odometer, fuel and AdBlue of the start or the end of a run out. It never calls the
// backend: the owner receives the value, and says through setState whether it is working.
class RunOutReadingsForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunOutReadingsForm)

public:
    struct Ids
    {
        QString mileage;
        QString fuel;
        QString adblue;
    };
    using Submit = std::function<QCoro::Task<>(RunOutReadingsValue value)>;

    RunOutReadingsForm(const QString &title, Ids ids, const QString &submitLabel, Submit submit,
                       QWidget *parent = nullptr);
    ~RunOutReadingsForm() override;

    void setVehicle(std::optional<Vehicle> vehicle);
    void setState(bool enabled, bool saving);
    // The owner's own gate, such as its completion confirmation.
    void setFurtherCondition(bool allowed);
    // Shown above the button; the form takes it.
    void setExtraSection(QWidget *section);

    bool canSubmit() const;
    QString blockingMessage() const;

private:
    bool editable() const { return m_enabled && !m_saving; }
    bool adBlueRequired() const;
    void refresh();
    void submit();

    Submit m_submit;
    std::optional<Vehicle> m_vehicle;
    std::optional<FuelLevelReading> m_fuel;
    std::optional<AdBlueLevelReading> m_adBlue;
    bool m_enabled = true;
    bool m_saving = false;
    bool m_further = true;

    QLineEdit *m_odometer = nullptr;
    FuelLevelBarSelector *m_fuelSelector = nullptr;
    AdBlueLevelBarSelector *m_adBlueSelector = nullptr;
    QLabel *m_noGauge = nullptr;
    QLabel *m_message = nullptr;
    QVBoxLayout *m_extra = nullptr;
    DriverPremiumCtaButton *m_button = nullptr;
};
