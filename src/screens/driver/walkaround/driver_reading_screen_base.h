#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"
#include "workplace/company.h"

class AsyncStateCard;
class DriverPageFrame;
class DriverPageLoader;
class DriverPremiumCtaButton;
class DriverReadingEmptyCard;
class QLabel;
class QLineEdit;
class QVBoxLayout;
namespace platform {
class Router;
}

// What a driver logs on its own, outside a walkaround: fuel and AdBlue, or tread depths. The
// chooser and the form of each differ only in these texts and in their readings.
enum class DriverReadingKind { fuel, tread };

// A chooser of the vehicles a driver may log readings for, each card with its latest reading.
// It loads on opening and on Refresh (F5 or a pull); a saved form reloads it and says so.
class DriverReadingChooser : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReadingChooser)

public:
    ~DriverReadingChooser() override;

    bool isLoading() const;
    // The registrations of the vehicle cards shown, in order.
    QStringList shownRegistrations() const;

protected:
    DriverReadingChooser(platform::Router &router, DriverReadingKind kind, const QString &title,
                         QWidget *parent);

    // Whether the company has this kind of check switched on.
    virtual bool enabledFor(const Company &company) const = 0;
    // The latest readings per vehicle, taken from the submitted checks of a finished load.
    virtual void takeChecks(const QList<WalkaroundCheck> &checks) = 0;
    virtual QWidget *vehicleCard(const Vehicle &vehicle, std::function<void()> open) const = 0;
    // Above the state or the cards; the fuel chooser's headline.
    virtual void addHeader(QVBoxLayout *layout) const;
    // Starts the first load; called by the kind's constructor once it is whole.
    void begin();

    // The last read failed.
    bool failed() const;

    bool m_enabled = true;
    QList<Vehicle> m_vehicles;

private:
    void render();
    QCoro::Task<> _reload();
    QCoro::Task<> _open(Vehicle vehicle);

    platform::Router &m_router;
    DriverReadingKind m_kind;
    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_shown = nullptr;
};

// The form of one vehicle's readings: the mileage and the kind's readings, saved as a
// readings-only check. It waits for the company's setting, then loads the vehicle once, and
// closes with true once saved.
class DriverReadingForm : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverReadingForm)

public:
    enum class Enabled { unknown, on, off };

    ~DriverReadingForm() override;

    Enabled enabledState() const { return m_enabled; }
    bool canSave() const;
    bool isSaving() const { return m_saving; }
    bool vehicleLoaded() const { return m_vehicle.has_value(); }

protected:
    DriverReadingForm(platform::Router &router, DriverReadingKind kind, QString vehicleId,
                      QString registration, std::optional<double> mileage, const QString &title,
                      QWidget *parent);

    virtual bool enabledFor(const Company &company) const = 0;
    // The mileage and the readings allow a save (the enabled state and saving aside).
    virtual bool readingsAllowSave() const = 0;
    // Shown while the form is on and cannot be saved.
    virtual QString blockingMessage() const = 0;
    // The vehicle's latest mileage as the field shows it.
    virtual QString mileageFieldText(double mileage) const = 0;
    // The loaded vehicle was just taken.
    virtual void vehicleArrived() { }
    // Brings the kind's own controls up to date.
    virtual void refreshReadings() = 0;
    // The kind's readings on the check to save.
    virtual void fillCheck(WalkaroundCheck &check) const = 0;
    virtual QCoro::Task<> saveCheck(WalkaroundCheck check, QString operationId) = 0;

    // Above the form card (the fuel form's registration and subtitle).
    QVBoxLayout *headerLayout() const { return m_header; }
    // Inside the form card, below the mileage field.
    QVBoxLayout *formLayout() const { return m_formLayout; }
    // A card of the kind's own under the form card, shown with it.
    void addCardBelowForm(QWidget *card);
    QString mileageText() const;
    const std::optional<Vehicle> &vehicle() const { return m_vehicle; }
    const QString &registration() const { return m_registration; }
    // Starts the form; called by the kind's constructor once it is whole.
    void begin();
    void refresh();

private:
    QCoro::Task<> _start();
    QCoro::Task<> _save();

    platform::Router &m_router;
    DriverReadingKind m_kind;
    QString m_vehicleId;
    QString m_registration;
    std::optional<Vehicle> m_vehicle;
    Enabled m_enabled = Enabled::unknown;
    bool m_saving = false;

    QVBoxLayout *m_header = nullptr;
    QWidget *m_formCard = nullptr;
    QVBoxLayout *m_formLayout = nullptr;
    QWidget *m_cardBelowForm = nullptr;
    QVBoxLayout *m_content = nullptr;
    QLineEdit *m_mileage = nullptr;
    AsyncStateCard *m_loadingCard = nullptr;
    DriverReadingEmptyCard *m_message = nullptr;
    DriverPremiumCtaButton *m_save = nullptr;
};
