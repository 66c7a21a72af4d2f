#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document_dashboard_summary.h"
#include "fleet/vehicle_document_presentation.h"
#include "platform/async/generation.h"

class OfficeListPage;
class VehicleDocumentService;
class VehicleService;

enum class VehicleDocsFilter {
    all,
    current,
    expiringSoon,
    expired,
    archived,
    missing,
    driverVisible
};

// One load of the documents dashboard: the missing list under the missing filter, the documents
// under any other.
struct VehicleDocsDashboardData
{
    // The filter this result was loaded for: the one chosen may be newer while its load runs.
    VehicleDocsFilter filter = VehicleDocsFilter::all;
    VehicleDocumentDashboardSummary summary;
    QList<VehicleDocument> documents;
    QList<VehicleDocsMissingSlot> missing;
};

// "/office/vehicle-documents": the workplace's documents counted by state, a tile narrowing the
// list (again clears it), and the required documents active vehicles lack.
class OfficeVehicleDocumentsDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocumentsDashboardScreen)

public:
    explicit OfficeVehicleDocumentsDashboardScreen(QWidget *parent = nullptr);
    ~OfficeVehicleDocumentsDashboardScreen() override;

    VehicleDocsFilter filter() const { return m_filter; }
    // True while a load is in flight, also one that keeps the previous result on screen.
    bool isLoading() const { return m_loading; }

    // What the missing list shows; the screen and the dashboard's tests share it.
    static QCoro::Task<QList<VehicleDocsMissingSlot>>
    loadMissingSlots(std::shared_ptr<VehicleDocumentService> documents,
                     std::shared_ptr<VehicleService> vehicles);

Q_SIGNALS:
    void loadSettled();

private:
    static QCoro::Task<VehicleDocsDashboardData>
    load(std::shared_ptr<VehicleDocumentService> documents,
         std::shared_ptr<VehicleService> vehicles, VehicleDocsFilter filter);
    QCoro::Task<> reload();
    void selectFilter(VehicleDocsFilter filter);
    void render();
    QWidget *buildSummaryStrip() const;
    QWidget *buildContent() const;
    QWidget *buildEmptyState() const;
    QWidget *buildMobileRow(int row) const;
    void openRow(int row) const;

    std::shared_ptr<VehicleDocumentService> m_documents;
    std::shared_ptr<VehicleService> m_vehicles;
    VehicleDocsFilter m_filter = VehicleDocsFilter::all;
    std::optional<VehicleDocsDashboardData> m_data;
    std::optional<QString> m_failure;
    bool m_loading = true;
    platform::Generation m_loads;
    QWidget *m_body = nullptr;
    OfficeListPage *m_list = nullptr;
};
