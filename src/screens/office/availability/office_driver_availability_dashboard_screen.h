#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/availability_dashboard_summary.h"
#include "availability/driver_availability_request.h"
#include "availability/office_availability_presentation.h"
#include "platform/async/made_on_use.h"

class DriverAvailabilityService;
class OfficeRecordPage;

// "/office/driver-availability": six summary tiles that double as filters over the company's
// requests, the matching requests as a table, and the decisions on submitted ones from a row's
// menu. A reload keeps the last result on screen until the new one arrives.
class OfficeDriverAvailabilityDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverAvailabilityDashboardScreen)

public:
    explicit OfficeDriverAvailabilityDashboardScreen(QWidget *parent = nullptr);
    ~OfficeDriverAvailabilityDashboardScreen() override;

    OfficeAvailabilityFilter filter() const { return m_filter; }
    bool isLoading() const;
    // The requests on screen, in the backend's order.
    QList<DriverAvailabilityRequest> requests() const;
    void reload();

Q_SIGNALS:
    // A load finished, well or not, and is on screen.
    void loadSettled();

private:
    struct Data
    {
        AvailabilityDashboardSummary summary;
        QList<DriverAvailabilityRequest> requests;
    };
    enum class RowAction { approve, deny, requestInfo };

    QCoro::Task<> runRowAction(QString requestId, RowAction action);
    void selectFilter(OfficeAvailabilityFilter clicked);
    void render();
    QWidget *summaryStrip();
    QWidget *requestsArea();

    platform::MadeOnUse<DriverAvailabilityService> m_service;
    OfficeAvailabilityFilter m_filter = OfficeAvailabilityFilter::all;
    std::optional<Data> m_data;
    OfficeRecordPage *m_frame = nullptr;
};
