#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "platform/ui/dialogs.h"
#include "screens/office/depots/depot_editor_form.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone_service.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/office_overlay_page.h"
#include "widgets/tile_map_view.h"

class OfficeDepotEditorField;
class QVBoxLayout;

// The form on which office staff add a depot or change one. It stores nothing: Save validates,
// builds the complete depot and ends the page with it (read through result()); the opener
// stores it. Closing any other way hands back nothing.
class DepotEditorScreen final : public OfficeOverlayPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DepotEditorScreen)

public:
    struct Options
    {
        // The depot to edit; none for a new one.
        std::optional<Depot> depot;
        // What the fields start from instead of the depot: the depot a failed save handed back,
        // so nothing typed is lost. The page's rules still follow the depot (none: new).
        std::optional<Depot> draft;
        // None: the default location service of this build, made for each fix.
        std::function<std::unique_ptr<LocationService>()> locationService;
        // None: the real dialogs over the page's window. Tests answer from a script.
        platform::ui::Dialogs *dialogs = nullptr;
        // The boundary maps' tile source; none takes the default.
        TileMapView::Options map;
    };

    explicit DepotEditorScreen(Options options, QWidget *parent = nullptr);
    ~DepotEditorScreen() override;

    // The depot Save built; none until then.
    const std::optional<Depot> &result() const { return m_result; }
    // The state as the page holds it, the field texts read afresh.
    DepotEditorState currentState();

    // One location fix into the coordinate texts; the boundary block starts it.
    QCoro::Task<> useCurrentLocation();
    bool isLocating() const { return m_locating; }
    bool isLoadingZones() const { return m_zonesLoading; }
    bool isConverting() const { return m_converting; }
    // The legacy section's boundary block while it shows, else null.
    GeofenceBoundaryEditor *legacyBoundary() const { return m_boundary; }

protected:
    void opened() override;
    bool hasUnsavedChanges() override;
    platform::ui::Dialogs *leaveDialogs() override { return m_dialogs; }

private:
    QCoro::Task<> loadVerificationZones(QString depotId);
    void submit();
    void readFields();
    void redraw();
    QWidget *detailsSection();
    QWidget *settingsSection();
    QWidget *zonesSection();
    QWidget *zoneRow(const DepotVerificationZone &zone);
    QWidget *legacySection();
    GeofenceBoundaryEditor *legacyGeofenceFields();
    bool canConvertLegacyGeofence() const;
    void editVerificationZone(std::optional<DepotVerificationZone> zone);
    QCoro::Task<> editZone(std::optional<DepotVerificationZone> zone);
    QCoro::Task<> deleteVerificationZone(DepotVerificationZone zone);
    QCoro::Task<> toggleZoneActive(DepotVerificationZone zone);
    QCoro::Task<> convertLegacyGeofence();
    QCoro::Task<> openPolygonEditor();
    void redrawLater();
    QList<QWidget *> rightColumn();
    OfficeDepotEditorField *field(DepotEditorField which, const QString &label, const QString &text,
                                  const QString &helper = QString());
    // The message the last refused save gave the field, or empty.
    QString errorFor(DepotEditorField which) const;

    Options m_options;
    DepotEditorState m_state;
    // What the fields held for the depot as stored: a draft handed back after a failed save is
    // itself unsaved.
    DepotEditorFields m_storedFields;
    DepotVerificationZoneService m_zoneService;
    std::optional<Depot> m_result;
    QHash<int, QPointer<OfficeDepotEditorField>> m_fields;
    QList<DepotEditorFieldError> m_errors;
    bool m_locating = false;
    bool m_zonesLoading = false;
    // Whether the zones list is known: a failed load leaves it unknown, and a conversion then
    // could store a second zone of the same geofence.
    bool m_zonesLoaded = false;
    bool m_converting = false;
    platform::ui::WidgetDialogs m_ownDialogs;
    platform::ui::Dialogs *m_dialogs = nullptr;
    QPointer<GeofenceBoundaryEditor> m_boundary;
    std::optional<LocationResult> m_lastLocationFailure;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_content = nullptr;
};
