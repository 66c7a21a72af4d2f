#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"

class DriverComplianceService;
class QVBoxLayout;

// "/office/driver-compliance/calendar": the upcoming expiries of drivers' records in the
// backend's window and order, each row opening that driver's records.
class OfficeDriverComplianceCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceCalendarScreen)

public:
    explicit OfficeDriverComplianceCalendarScreen(QWidget *parent = nullptr);
    ~OfficeDriverComplianceCalendarScreen() override;

    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    void loadSettled();

private:
    QCoro::Task<> load();
    void render();

    std::shared_ptr<DriverComplianceService> m_service;
    bool m_loading = true;
    std::optional<QList<ComplianceCalendarEntry>> m_entries;
    std::optional<QString> m_failure;
    QVBoxLayout *m_bodyLayout = nullptr;
};
