#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "rota/shift_note_preset.h"
#include "rota/shift_service.h"
#include "sites/boundary_zone_form.h"
#include "sites/depot_service.h"
#include "sites/job_clock_out_zone.h"
#include "sites/job_clock_out_zone_service.h"
#include "widgets/office_depot_editors/office_zone_editor_page.h"
#include "widgets/tile_map_view.h"

// Adds or edits one named job clock-out zone of the workplace (a circle or a custom shape),
// stores it, attaches it to a job type when asked, and ends with the stored zone. It covers the
// whole window, above the office shell.
class JobClockOutEditorScreen final : public OfficeZoneEditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JobClockOutEditorScreen)

public:
    // What the callers choose: the job type to attach the stored zone to, a name to start from,
    // and the zone to edit; each none by default.
    struct OpenArguments
    {
        std::optional<ShiftNotePreset> attachToPreset;
        std::optional<QString> initialName;
        std::optional<JobClockOutZone> zone;
    };

    struct Options : OfficeZoneEditorPage::Services
    {
        // The active workplace (the callers check there is one).
        QString companyId;
        JobClockOutZoneService zoneService;
        OpenArguments arguments;
        // The services the screen makes for itself, replaceable for tests.
        ShiftService shiftService;
        DepotService depotService;
    };

    // The entry point of the job types card and the job allocation: opens the editor over the
    // whole window of the caller and answers, once it closes, the stored zone or none (Back).
    static QCoro::Task<std::optional<JobClockOutZone>> open(QWidget *caller, QString companyId,
                                                            JobClockOutZoneService zoneService,
                                                            OpenArguments arguments = {});
    // The same with every service given.
    static QCoro::Task<std::optional<JobClockOutZone>> open(QWidget *caller, Options options);

    explicit JobClockOutEditorScreen(Options options, QWidget *parent = nullptr);
    ~JobClockOutEditorScreen() override;

    const std::optional<JobClockOutZone> &result() const { return m_result; }
    bool isSeeding() const { return m_seeding; }

protected:
    void opened() override;
    QString title() const override;
    std::optional<QString> prepareSave() override;
    QCoro::Task<> store() override;
    QCoro::Task<> whenStored() override;
    QCoro::Task<> whenShapeDrawn() override;

private:
    QCoro::Task<> seedMapCentre();

    Options m_options;
    bool m_seeding = false;
    std::optional<JobClockOutZone> m_prepared;
    // Once a save has stored the zone, later saves update that zone (an attach that failed is
    // tried again without a second zone).
    std::optional<JobClockOutZone> m_stored;
    std::optional<JobClockOutZone> m_result;
};
