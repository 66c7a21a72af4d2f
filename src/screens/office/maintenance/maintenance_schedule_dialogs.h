#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "maintenance/external_repair_provider.h"
#include "maintenance/maintenance_schedule_form_logic.h"
#include "maintenance/vehicle_maintenance_item.h"

class MaintenanceService;
class FieldMessage;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class VehicleService;

namespace platform::ui {
class Dialogs;
}

// The kinds the "Schedule maintenance" picker offers, each leading to a preset.
enum class ScheduleMaintenanceTypeChoice {
    pmi,
    mot,
    majorService,
    minorService,
    oilAndFilterService,
    safetyInspection,
    tachographCalibration,
    insurance,
    tax,
    loler,
    custom,
};

namespace ScheduleMaintenanceTypeChoiceX {
MaintenanceScheduleFormPreset presetOf(ScheduleMaintenanceTypeChoice choice);
QString titleOf(ScheduleMaintenanceTypeChoice choice);
} // namespace ScheduleMaintenanceTypeChoiceX

// The facades a maintenance dialog works with, shared with the page that opened it so a dialog
// still finishing a call never outlives them.
struct MaintenanceDialogServices
{
    std::shared_ptr<MaintenanceService> maintenance;
    // None: a vehicle service for the active workplace.
    std::shared_ptr<VehicleService> vehicles;
};

struct MaintenanceScheduleFormRequest
{
    std::optional<VehicleMaintenanceItem> existing;
    std::optional<QString> initialVehicleId;
    MaintenanceScheduleFormPreset preset = MaintenanceScheduleFormPreset::custom;
};

// Asks the kind of maintenance, then opens the form pre-filled from it; true only when the form
// saved a schedule.
QCoro::Task<bool> showScheduleMaintenanceFlow(QPointer<QWidget> parent,
                                              platform::ui::Dialogs &dialogs,
                                              std::optional<QString> vehicleId,
                                              MaintenanceDialogServices services);

// The schedule form, new from a preset or over an existing schedule; true exactly when it closed
// after a successful save.
QCoro::Task<bool> showMaintenanceScheduleFormDialog(QPointer<QWidget> parent,
                                                    platform::ui::Dialogs &dialogs,
                                                    MaintenanceDialogServices services,
                                                    MaintenanceScheduleFormRequest request);

// Records that the schedule was carried out: the PMI inspection form for a PMI, the service form
// otherwise. Loads the active providers itself when none are given. True when a completion was
// stored.
QCoro::Task<bool> showMaintenanceScheduleCompletionDialog(QPointer<QWidget> parent,
                                                          platform::ui::Dialogs &dialogs,
                                                          VehicleMaintenanceItem item,
                                                          MaintenanceDialogServices services,
                                                          QList<ExternalRepairProvider> providers);

// The completion asked for from a list's row: the active providers are read first, and when they
// cannot be the form does not open and nothing is said. True when a completion was stored.
QCoro::Task<bool> completeMaintenanceScheduleFromList(QPointer<QWidget> parent,
                                                      platform::ui::Dialogs &dialogs,
                                                      VehicleMaintenanceItem item,
                                                      MaintenanceDialogServices services);

// The picker of the schedule flow: a row per kind, grouped; choosing a row closes it.
class ScheduleMaintenanceTypePicker final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScheduleMaintenanceTypePicker)

public:
    explicit ScheduleMaintenanceTypePicker(QWidget *parent = nullptr);
    ~ScheduleMaintenanceTypePicker() override;

    std::optional<ScheduleMaintenanceTypeChoice> choice() const { return m_choice; }
    // The row of a kind, for tests.
    QPushButton *rowFor(ScheduleMaintenanceTypeChoice choice) const;

private:
    std::optional<ScheduleMaintenanceTypeChoice> m_choice;
    QHash<int, QPushButton *> m_rows;
};

// The schedule form: runs the schedule rules on every edit and saves through the facade.
class MaintenanceScheduleFormDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceScheduleFormDialog)

public:
    MaintenanceScheduleFormDialog(platform::ui::Dialogs &dialogs,
                                  MaintenanceDialogServices services,
                                  MaintenanceScheduleFormData initial, bool editing, bool archived,
                                  QWidget *parent = nullptr);
    ~MaintenanceScheduleFormDialog() override;

    const MaintenanceScheduleFormData &data() const { return m_data; }
    const MaintenanceScheduleFormValidation &validation() const { return m_validation; }
    std::optional<MaintenanceScheduleFormPreset> selectedPmiPreset() const { return m_pmiPreset; }
    bool isSaving() const { return m_saving; }
    // Whether the vehicle list has answered (or failed).
    bool vehiclesAnswered() const { return m_vehiclesAnswered; }

private:
    void build();
    QCoro::Task<> loadVehicles();
    void syncFromFields();
    // The field's whole number when it lies in 0..largest; out of bounds, none and the field's
    // message recorded under the key.
    std::optional<qint64> boundedNumber(const QLineEdit *field, const QString &key, qint64 largest,
                                        const QString &message);
    void syncFieldsFromData();
    // Reads the fields, then recalculates.
    void recalculate();
    // The next due values from the data as it stands, written back and validated.
    void recalculateData();
    void validateAndShow();
    void inferPmiPreset();
    void applyPreset(MaintenanceScheduleFormPreset preset);
    void applyServiceTrigger(MaintenanceIntervalTrigger trigger);
    void refreshVisibility();
    void refreshCombos();
    QCoro::Task<> pickDate(bool lastCompleted);
    QCoro::Task<> save();

    platform::ui::Dialogs &m_dialogs;
    MaintenanceDialogServices m_services;
    MaintenanceScheduleFormData m_data;
    MaintenanceScheduleFormValidation m_validation;
    std::optional<MaintenanceScheduleFormPreset> m_pmiPreset;
    bool m_editing;
    bool m_archived;
    bool m_openedAsPmi;
    bool m_saving = false;
    bool m_vehiclesAnswered = false;
    bool m_updating = false;
    // The fields whose errors show: those the user changed, and every field once Save was
    // pressed (or from the start when a saved schedule is edited). A new form does not open
    // telling the user off for what they have not filled in yet.
    // Number fields whose text is out of bounds, by field, with their messages: such a field
    // holds no value, and the form does not save while any is listed.
    QHash<QString, QString> m_numberErrors;
    std::optional<bool> m_laidOutMot;
    QList<Vehicle> m_vehicles;

    QComboBox *m_vehicle = nullptr;
    FieldMessage *m_vehicleError = nullptr;
    QComboBox *m_type = nullptr;
    QWidget *m_pmiPresets = nullptr;
    QList<QPair<MaintenanceScheduleFormPreset, QPushButton *>> m_pmiChips;
    QWidget *m_serviceTriggers = nullptr;
    QList<QPair<MaintenanceIntervalTrigger, QPushButton *>> m_triggerChips;
    QLineEdit *m_title = nullptr;
    FieldMessage *m_titleError = nullptr;
    QComboBox *m_trigger = nullptr;
    QWidget *m_intervalRow = nullptr;
    QLineEdit *m_interval = nullptr;
    FieldMessage *m_intervalError = nullptr;
    QWidget *m_mileageIntervalRow = nullptr;
    QLineEdit *m_mileageInterval = nullptr;
    FieldMessage *m_mileageIntervalError = nullptr;
    QWidget *m_motBox = nullptr;
    QVBoxLayout *m_motLayout = nullptr;
    QVBoxLayout *m_standardLayout = nullptr;
    QWidget *m_lastDateRow = nullptr;
    QLabel *m_lastDate = nullptr;
    QWidget *m_nextDateRow = nullptr;
    QLabel *m_nextDate = nullptr;
    QWidget *m_lastMileageRow = nullptr;
    QLineEdit *m_lastMileage = nullptr;
    QWidget *m_nextMileageRow = nullptr;
    QLineEdit *m_nextMileage = nullptr;
    FieldMessage *m_nextMileageError = nullptr;
    FieldMessage *m_lastMileageError = nullptr;
    FieldMessage *m_reminderDaysError = nullptr;
    FieldMessage *m_reminderMileageError = nullptr;
    QWidget *m_reminderDaysRow = nullptr;
    QLineEdit *m_reminderDays = nullptr;
    QLabel *m_reminderDaysHint = nullptr;
    QWidget *m_reminderMileageRow = nullptr;
    QLineEdit *m_reminderMileage = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_warnings = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// One of the two completion forms; the caller reads its entries after it closes.
class MaintenanceCompletionFormDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaintenanceCompletionFormDialog)

public:
    MaintenanceCompletionFormDialog(platform::ui::Dialogs &dialogs, VehicleMaintenanceItem item,
                                    MaintenanceDialogServices services,
                                    QList<ExternalRepairProvider> providers,
                                    QWidget *parent = nullptr);
    ~MaintenanceCompletionFormDialog() override;

    bool isPmi() const { return m_pmi; }
    bool isSaving() const { return m_saving; }
    const QDate &chosenDate() const { return m_date; }

private:
    QCoro::Task<> pickDate();
    QCoro::Task<> submit();

    platform::ui::Dialogs &m_dialogs;
    VehicleMaintenanceItem m_item;
    MaintenanceDialogServices m_services;
    QList<ExternalRepairProvider> m_providers;
    bool m_pmi;
    bool m_saving = false;
    QDate m_date;
    QLabel *m_dateText = nullptr;
    QLineEdit *m_odometer = nullptr;
    FieldMessage *m_odometerError = nullptr;
    QComboBox *m_result = nullptr;
    QLineEdit *m_otherResult = nullptr;
    QComboBox *m_provider = nullptr;
    QLineEdit *m_inspector = nullptr;
    QPlainTextEdit *m_advisories = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    FieldMessage *m_failure = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
