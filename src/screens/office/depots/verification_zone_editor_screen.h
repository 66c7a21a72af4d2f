#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "sites/boundary_zone_form.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/depot_verification_zone_service.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_overlay_page.h"
#include "widgets/tile_map_view.h"

class OfficeDepotEditorField;
class QComboBox;
class QPushButton;

// Adds or edits one verification zone of a saved depot: its name, what it is used for, whether
// it is active, and its boundary. Save validates and stores the zone (always a GPS geofence zone)
// and ends the page with the stored zone (result()); Back hands back none.
class VerificationZoneEditorScreen final : public OfficeOverlayPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerificationZoneEditorScreen)

public:
    struct Options
    {
        QString depotId;
        QString companyId;
        // The zone to edit; none adds one.
        std::optional<DepotVerificationZone> zone;
        // When adding: the depot whose boundary the new zone starts from.
        std::optional<Depot> depotTemplate;
        DepotVerificationZoneService zoneService;
        std::function<std::unique_ptr<LocationService>()> locationService;
        TileMapView::Options map;
        // What asks before Back throws edits away; none: the real dialogs over the page.
        platform::ui::Dialogs *dialogs = nullptr;
    };

    explicit VerificationZoneEditorScreen(Options options, QWidget *parent = nullptr);
    ~VerificationZoneEditorScreen() override;

    const std::optional<DepotVerificationZone> &result() const { return m_result; }
    const BoundaryZoneForm &form() const { return m_form; }
    bool isSaving() const { return m_saving; }
    GeofenceBoundaryEditor *boundary() const { return m_boundary; }

    // Opens the page over the opener and answers the stored zone, or none.
    static QCoro::Task<std::optional<DepotVerificationZone>> open(QWidget *opener, Options options);

protected:
    void opened() override;
    bool hasUnsavedChanges() override;
    platform::ui::Dialogs *leaveDialogs() override { return m_options.dialogs; }

private:
    void refresh();
    GeofenceBoundaryEditor *boundaryBlock();
    void startSave();
    QCoro::Task<> save();
    QCoro::Task<> useCurrentLocation();
    QCoro::Task<> openPolygonEditor();

    Options m_options;
    BoundaryZoneForm m_form;
    AttendanceBoundaryUse m_attendanceUse = AttendanceBoundaryUse::both;
    // What the page opened with, to tell edits from it.
    BoundaryZoneForm m_firstForm;
    AttendanceBoundaryUse m_firstAttendanceUse = AttendanceBoundaryUse::both;
    bool m_locating = false;
    bool m_saving = false;
    std::optional<DepotVerificationZone> m_result;
    OfficeDepotEditorField *m_name = nullptr;
    QComboBox *m_use = nullptr;
    QPushButton *m_headerSave = nullptr;
    QPushButton *m_save = nullptr;
    QPointer<GeofenceBoundaryEditor> m_boundary;
};
