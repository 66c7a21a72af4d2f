/*
 * Declares the mileage step's widget together with the state its coroutines share. The public
 * getters expose that state read-only; changes come from the widgets' signals and from the
 * coroutines, which all work on the same fields. The widget pointers stay null until build() has
 * run in the constructor.
 */
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "fleet/level_readings.h"
#include "fleet/vehicle.h"
#include "platform/async/generation.h"
#include "platform/ui/dialogs.h"

class AdBlueLevelBarSelector;
class DriverPageFrame;
class DriverHomePrimaryActionButton;
class FuelLevelBarSelector;
class QLabel;
class QLineEdit;
namespace platform {
class Router;
}

// "/driver/mileage": the odometer reading, the fuel level and, where the vehicle needs one,
// the AdBlue level. Every change keeps the device's one walkaround draft current, so a
// restarted app resumes here; Continue leads to the tread step or the checklist.
class MileageScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MileageScreen)

public:
    // The two ids are optional, and the constructor turns an empty string into none.
    struct Params
    {
        QString vehicleId;
        QString registration;
        std::optional<QString> shiftId{};
        std::optional<QString> shiftVehicleUsageId{};
    };

    // Shown by the live check whenever the text does not parse, an empty field included.
    static inline const QString entryWarning
        = QStringLiteral("Enter the speedo reading (whole number or one decimal, e.g. 84210.3).");

    MileageScreen(platform::Router &router, Params params, QWidget *parent = nullptr);
    ~MileageScreen() override;

    bool adBlueRequired() const;
    bool canContinue() const;
    bool overrideConfirmed() const { return m_overrideConfirmed; }
    QString overrideReason() const;
    std::optional<FuelLevelReading> fuelLevel() const { return m_fuel; }
    std::optional<AdBlueLevelReading> adBlueLevel() const { return m_adBlue; }
    // Draft writes and live checks started and not yet finished: tests wait for none.
    int workInFlight() const { return m_writesInFlight + m_checksInFlight; }
    bool vehicleLoaded() const { return m_vehicle.has_value(); }

private:
    void build();
    void refresh();
    void onOdometerEdited();
    void setFuel(FuelLevelReading level);
    void setAdBlue(AdBlueLevelReading level);
    void applyAdBlueDefault();
    void persist();
    void requestCancel();
    void requestContinue();
    bool hasProgress() const;

    QCoro::Task<> _loadVehicle();
    QCoro::Task<> _restoreThenPersist();
    QCoro::Task<> _persistDraft(WalkaroundDraft draft);
    QCoro::Task<> _liveCheck();
    QCoro::Task<> _continue();
    QCoro::Task<> _cancel();
    WalkaroundDraft draft() const;

    platform::Router &m_router;
    Params m_params;
    PendingOperationsStore m_store;
    platform::ui::WidgetDialogs m_dialogs;
    // Numbers the live checks so that an answer overtaken by a newer check can be recognised and
    // dropped.
    platform::Generation m_liveChecks;
    // Empty until loaded, and for good if loading fails; meanwhile kilometres and a required
    // AdBlue level apply.
    std::optional<Vehicle> m_vehicle;
    std::optional<FuelLevelReading> m_fuel;
    std::optional<AdBlueLevelReading> m_adBlue;
    std::optional<double> m_previousMileage;
    // No value means no warning.
    std::optional<QString> m_warning;
    // Set once the override prompt is accepted; withdrawn by an edit, by text that does not parse
    // or by a reading that needs no override.
    bool m_overrideConfirmed = false;
    // Set through the cancel and never reset; from then on no draft is written.
    bool m_cleared = false;
    // True from the start of _continue() to its end, to keep a second one out.
    bool m_continuing = false;
    int m_writesInFlight = 0;
    int m_checksInFlight = 0;

    DriverPageFrame *m_frame = nullptr;
    QLineEdit *m_odometer = nullptr;
    // Outlives a withdrawn confirmation, so test m_overrideConfirmed before using it.
    QString m_overrideReason;
    QLabel *m_unitHint = nullptr;
    QLabel *m_previousLabel = nullptr;
    QWidget *m_warningRow = nullptr;
    QLabel *m_warningLabel = nullptr;
    QLabel *m_overrideLabel = nullptr;
    QWidget *m_adBlueBlock = nullptr;
    QLabel *m_noGaugeNote = nullptr;
    FuelLevelBarSelector *m_fuelSelector = nullptr;
    AdBlueLevelBarSelector *m_adBlueSelector = nullptr;
    DriverHomePrimaryActionButton *m_continueButton = nullptr;
};
