#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle.h"
#include "pages/office/office_driver_jobs_presentation.h"
#include "rota/shift_note_preset.h"
#include "sites/job_clock_out_zone.h"
#include "widgets/page_load.h"
#include "workplace/app_user.h"

class DriverVehicleJobService;
class JobClockOutZoneService;
class QLabel;
class QPushButton;
class ShiftService;
class UserService;
class VehicleService;

namespace platform::ui {
class Dialogs;
class WidgetDialogs;
} // namespace platform::ui

// Opens the zone editor to draw a new clock-out zone for the workplace, attached to no named job;
// completes with the saved zone, or none when nothing was saved.
QCoro::Task<std::optional<JobClockOutZone>>
officeDriverJobsDrawClockOutZone(QPointer<QWidget> page, QString companyId,
                                 std::shared_ptr<JobClockOutZoneService> zones);

// What the allocation form chooses from: the active drivers and vehicles by name, and the
// clock-out zones and active named jobs, which a failed read leaves empty (kept with the form).
struct OfficeJobAllocateSources
{
    QList<AppUser> drivers;
    QList<Vehicle> vehicles;
    QList<JobClockOutZone> zones;
    QList<ShiftNotePreset> namedJobs;
    std::exception_ptr zonesFailure;
    std::exception_ptr namedJobsFailure;
};

// Allocates one cleaning job or run-out to one driver ("/office/driver-jobs/allocate?kind="),
// and closes itself once the job (and its clock-out cover) is saved.
class OfficeDriverJobAllocateScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverJobAllocateScreen)

public:
    using DrawZone = std::function<QCoro::Task<std::optional<JobClockOutZone>>(
        QPointer<QWidget>, QString, std::shared_ptr<JobClockOutZoneService>)>;

    struct Options
    {
        std::optional<DriverVehicleJobKind> kind;
        // None: the real dialogs over this screen.
        platform::ui::Dialogs *dialogs = nullptr;
        // None: officeDriverJobsDrawClockOutZone. Tests draw with a stand-in.
        DrawZone drawZone;
    };

    explicit OfficeDriverJobAllocateScreen(Options options, QWidget *parent = nullptr);
    ~OfficeDriverJobAllocateScreen() override;

    const OfficeDriverJobAllocateForm &form() const { return m_form; }
    bool isAllocating() const { return m_allocating; }

Q_SIGNALS:
    void stateShown();

private:
    QCoro::Task<> load();
    QCoro::Task<OfficeJobAllocateSources> readSources();
    const OfficeJobAllocateSources &sources() const;
    QCoro::Task<> save();
    QCoro::Task<> chooseDue();
    QCoro::Task<> drawZone();
    void reload();
    void render();
    QWidget *buildForm();
    // Asks the checks whose sentences are shown again, after a field changed.
    void recheckShown();
    platform::ui::Dialogs *dialogs();

    Options m_options;
    // Holds the page's dialogs: the given ones, else the real ones over the page.
    PageAction m_action;
    std::unique_ptr<DriverVehicleJobService> m_jobService;
    std::unique_ptr<UserService> m_userService;
    std::unique_ptr<VehicleService> m_vehicleService;
    std::unique_ptr<ShiftService> m_shiftService;
    std::shared_ptr<JobClockOutZoneService> m_zoneService;
    PageLoad<OfficeJobAllocateSources> m_load;
    QList<JobClockOutZone> m_drawnZones;
    OfficeDriverJobAllocateForm m_form;
    OfficeDriverJobAllocateChecks m_checks;
    bool m_allocating = false;
    std::optional<QString> m_error;
    // The job of an allocation whose clock-out cover failed, and what it was allocated as:
    // pressing "Allocate" again for the same job sets the cover on it rather than allocating a
    // second one; a changed driver, vehicle, kind, notes, due time or named job is a new job.
    std::optional<QString> m_allocatedJobId;
    DriverVehicleJobAllocation m_allocatedJob;
    QWidget *m_bodyHolder = nullptr;
    QWidget *m_body = nullptr;
    QPointer<QPushButton> m_allocateButton;
    QPointer<QLabel> m_errorLabel;
};
