#pragma once

#include <QPointer>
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
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_overlay_page.h"
#include "widgets/tile_map_view.h"

class OfficeDepotEditorField;
class QLabel;
class QPushButton;
class QStackedLayout;

// Adds or edits one named job clock-out zone of the workplace (a circle or a custom shape),
// stores it, attaches it to a job type when asked, and ends with the stored zone. It covers the
// whole window, above the office shell.
class JobClockOutEditorScreen final : public OfficeOverlayPage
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

    struct Options
    {
        // The active workplace (the callers check there is one).
        QString companyId;
        JobClockOutZoneService zoneService;
        OpenArguments arguments;
        // The services the screen makes for itself, replaceable for tests.
        ShiftService shiftService;
        DepotService depotService;
        std::function<std::unique_ptr<LocationService>()> locationService;
        TileMapView::Options map;
        // What asks before Back throws edits away; none: the real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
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
    const BoundaryZoneForm &form() const { return m_form; }
    bool isSaving() const { return m_saving; }
    bool isMapShown() const { return m_mapShown; }
    bool isSeeding() const { return m_seeding; }
    GeofenceBoundaryEditor *boundary() const { return m_boundary; }

protected:
    void opened() override;
    bool hasUnsavedChanges() override;
    platform::ui::Dialogs *leaveDialogs() override { return m_options.dialogs; }

private:
    void refresh();
    void updateBoundary();
    void startSave();
    QCoro::Task<> save();
    QCoro::Task<> popAfterMap(JobClockOutZone zone);
    QCoro::Task<> seedMapCentre();
    QCoro::Task<> useCurrentLocation();
    QCoro::Task<> openPolygonEditor();
    QString title() const;

    Options m_options;
    BoundaryZoneForm m_form;
    // What the page opened with (the seeded centre included), to tell edits from it.
    BoundaryZoneForm m_firstForm;
    bool m_locating = false;
    bool m_saving = false;
    bool m_mapShown = true;
    bool m_seeding = false;
    // Once a save has stored the zone, later saves update that zone (an attach that failed is
    // tried again without a second zone).
    std::optional<JobClockOutZone> m_stored;
    std::optional<JobClockOutZone> m_result;
    OfficeDepotEditorField *m_name = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_headerSave = nullptr;
    QPushButton *m_save = nullptr;
    QStackedLayout *m_boundaryStack = nullptr;
    QPointer<GeofenceBoundaryEditor> m_boundary;
};
