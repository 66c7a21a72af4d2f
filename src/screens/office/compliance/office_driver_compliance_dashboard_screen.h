#pragma once

#include <QHash>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"
#include "documents/office_compliance_presentation.h"
#include "platform/async/generation.h"

class DriverComplianceService;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// "/office/driver-compliance": the company's record counts as five tiles that filter by status
// (on the backend), a search over the loaded records (on the device) and the records table, a
// row opening that driver's records.
class OfficeDriverComplianceDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceDashboardScreen)

public:
    explicit OfficeDriverComplianceDashboardScreen(QWidget *parent = nullptr);
    ~OfficeDriverComplianceDashboardScreen() override;

    bool isLoading() const { return m_loading; }
    OfficeComplianceFilter filter() const { return m_filter; }

    // Toggles the filter and loads with it.
    void _selectFilter(OfficeComplianceFilter filter);

Q_SIGNALS:
    void loadSettled();

private:
    struct DashboardData
    {
        ComplianceDashboardSummary summary;
        QList<DriverComplianceRecord> records;
        // The workplace's members by id: a record names its driver by id only.
        QHash<QString, QString> driverNames;
    };

    void reload();
    QCoro::Task<> load(platform::Generation::Ticket ticket, OfficeComplianceFilter filter);
    void render();
    void renderRecords();

    std::shared_ptr<DriverComplianceService> m_service;
    OfficeComplianceFilter m_filter = OfficeComplianceFilter::all;
    platform::Generation m_loads;
    bool m_loading = true;
    std::optional<DashboardData> m_data;
    std::optional<QString> m_failure;
    QLineEdit *m_search = nullptr;
    QWidget *m_stateHolder = nullptr;
    QWidget *m_loaded = nullptr;
    QVBoxLayout *m_tilesLayout = nullptr;
    QLabel *m_counts = nullptr;
    QVBoxLayout *m_recordsLayout = nullptr;
};
