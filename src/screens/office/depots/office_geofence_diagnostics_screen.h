#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_attendance_diagnostics_store.h"
#include "attendance/geofence_readiness.h"
#include "platform/async/generation.h"
#include "screens/office/depots/geofence_diagnostics_presentation.h"
#include "sites/depot_service.h"
#include "sites/depot_verification_zone_service.h"
#include "workplace/company_service.h"

class QVBoxLayout;

// "/office/settings/geofence-diagnostics": read-only, what automatic attendance depends on for
// one chosen active depot, its zones and problems, this device's readiness and the snapshots
// the attendance engine stored here.
class OfficeGeofenceDiagnosticsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeGeofenceDiagnosticsScreen)

public:
    struct Options
    {
        // None: the process-wide geofence controller's readiness.
        std::function<QCoro::Task<GeofenceReadiness>()> readiness;
    };

    explicit OfficeGeofenceDiagnosticsScreen(QWidget *parent = nullptr);
    OfficeGeofenceDiagnosticsScreen(Options options, QWidget *parent);
    ~OfficeGeofenceDiagnosticsScreen() override;

    // Starts a new load; the page shows its loading view until the newest one is in.
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Phase { loading, failed, loaded };

    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<GeofenceDiagnosticsData> readAll();
    void redraw();
    QWidget *loadedContent(bool desktop);
    QWidget *workplaceSection();
    QWidget *depotSection(const std::optional<Depot> &depot, int activeZones);
    // Compact: a phone-sized frame, whose zone rows stand a little taller.
    QWidget *zonesSection(const QList<DepotVerificationZone> &zones, bool compact);
    QWidget *validationSection(const QStringList &problems);
    QWidget *deviceSection();
    QWidget *latestSection();
    QWidget *historySection();

    Options m_options;
    CompanyService m_companyService;
    DepotService m_depotService;
    DepotVerificationZoneService m_zoneService;
    GeofenceAttendanceDiagnosticsStore m_store;
    platform::Generation m_loads;
    Phase m_phase = Phase::loading;
    QString m_failure;
    GeofenceDiagnosticsData m_data;
    std::optional<QString> m_chosenDepotId;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_body;
    // Whether the shown body was laid for desktop chrome.
    bool m_shownDesktop = true;
};
