#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/location_service.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/depot_verification_zone_service.h"
#include "widgets/office_depot_editors/office_zone_editor_page.h"
#include "widgets/tile_map_view.h"

class QComboBox;

// Adds or edits one verification zone of a saved depot: its name, what it is used for, whether
// it is active, and its boundary. Save validates and stores the zone (always a GPS geofence zone)
// and ends the page with the stored zone (result()); Back hands back none.
class VerificationZoneEditorScreen final : public OfficeZoneEditorPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VerificationZoneEditorScreen)

public:
    struct Options : OfficeZoneEditorPage::Services
    {
        QString depotId;
        QString companyId;
        // The zone to edit; none adds one.
        std::optional<DepotVerificationZone> zone;
        // When adding: the depot whose boundary the new zone starts from.
        std::optional<Depot> depotTemplate;
        DepotVerificationZoneService zoneService;
    };

    explicit VerificationZoneEditorScreen(Options options, QWidget *parent = nullptr);
    ~VerificationZoneEditorScreen() override;

    const std::optional<DepotVerificationZone> &result() const { return m_result; }

    // Opens the page over the opener and answers the stored zone, or none.
    static QCoro::Task<std::optional<DepotVerificationZone>> open(QWidget *opener, Options options);

protected:
    QString title() const override;
    QWidget *extraDetails() override;
    bool extraDetailsChanged() const override { return m_attendanceUse != m_firstAttendanceUse; }
    std::optional<QString> prepareSave() override;
    QCoro::Task<> store() override;
    QCoro::Task<> whenStored() override;

private:
    Options m_options;
    AttendanceBoundaryUse m_attendanceUse = AttendanceBoundaryUse::both;
    AttendanceBoundaryUse m_firstAttendanceUse = AttendanceBoundaryUse::both;
    std::optional<DepotVerificationZone> m_prepared;
    std::optional<DepotVerificationZone> m_stored;
    std::optional<DepotVerificationZone> m_result;
    QComboBox *m_use = nullptr;
};
