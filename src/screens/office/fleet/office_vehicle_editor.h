#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class VehicleService;

// The editor's working copy of a vehicle: what its fields and switches hold while it is open.
struct VehicleEditorDraft
{
    QString registration;
    QString nickname;
    bool isActive = true;
    std::optional<VehicleType> vehicleType;
    std::optional<VehicleFuelType> fuelType;
    // Whether the user chose the fuel in this opening, so that a stored fuel text naming none of
    // the five types is written back as it was rather than as "Other".
    bool fuelChosen = false;
    VehicleFeatures features;
    OdometerUnit odometerUnit = OdometerUnit::km;

    // The starting copy of a vehicle (none: a new one), its fuel and electric flag agreeing.
    static VehicleEditorDraft of(const std::optional<Vehicle> &vehicle);

    bool isElectric() const;
    // Electric sets its flag and drops both AdBlue flags; any other fuel drops the flag alone.
    void applyFuelType(VehicleFuelType fuel);
    // "Not set": no fuel type and no electric flag, so that the saved vehicle is what was shown.
    void clearFuelType();
    // A gauge-less AdBlue tank is still an AdBlue tank.
    void setFeature(const QString &key, bool on);
    // The vehicle to save: the draft over the edited vehicle, whose other fields are kept.
    Vehicle toVehicle(const std::optional<Vehicle> &edited) const;
};

// One group of feature switches as the editor shows it.
struct VehicleEditorGroup
{
    QString title;
    QStringList keys;
};

namespace VehicleEditorRules {
// "Enter a registration." for a registration of blanks only; none otherwise. A vehicle is known
// by its registration everywhere, so one without is never saved.
std::optional<QString> registrationProblem(const QString &text);
// The vehicle types offered (electric bus and coach are not).
const QList<VehicleType> &offeredTypes();
// The groups for the draft as it stands; the spare tyre is left out for a listed company. The
// electric note takes the place of the emissions group.
QList<VehicleEditorGroup> groups(const VehicleEditorDraft &draft, bool listedCompany);
} // namespace VehicleEditorRules

struct VehicleEditorRequest
{
    std::optional<Vehicle> vehicle;
    // Whether the spare tyre is hidden; none: the company of the active workplace (else the
    // vehicle's) is looked up in the configured list.
    std::optional<bool> listedCompany;
};

// "Add vehicle" / "Edit vehicle": the draft's fields, rebuilt on every choice. Save stays in the
// dialog while the service writes, so a refusal keeps every entry and says why.
class OfficeVehicleEditorDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleEditorDialog)

public:
    OfficeVehicleEditorDialog(std::shared_ptr<VehicleService> service, VehicleEditorRequest request,
                              QWidget *parent = nullptr);
    ~OfficeVehicleEditorDialog() override;

    const VehicleEditorDraft &draft() const { return m_draft; }
    bool isSaving() const { return m_saving; }

private:
    void rebuildFeatures();
    QCoro::Task<> save();

    std::shared_ptr<VehicleService> m_service;
    std::optional<Vehicle> m_vehicle;
    bool m_listedCompany = false;
    VehicleEditorDraft m_draft;
    // Titles of the feature groups the user folded away; every group starts open.
    QSet<QString> m_collapsedGroups;
    bool m_saving = false;
    QLineEdit *m_registration = nullptr;
    QLabel *m_registrationError = nullptr;
    QLineEdit *m_nickname = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_fuel = nullptr;
    QComboBox *m_unit = nullptr;
    QCheckBox *m_active = nullptr;
    QWidget *m_features = nullptr;
    QVBoxLayout *m_featuresLayout = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens the editor over the parent's window; true when it saved.
QCoro::Task<bool> showOfficeVehicleEditor(QPointer<QWidget> parent,
                                          std::shared_ptr<VehicleService> service,
                                          VehicleEditorRequest request);
