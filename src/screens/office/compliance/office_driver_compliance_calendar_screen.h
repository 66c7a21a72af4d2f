#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

#include "documents/driver_compliance.h"

class DriverComplianceService;
class OfficeRecordPage;

// "/office/driver-compliance/calendar": the upcoming expiries of drivers' records in the
// backend's window and order, each row opening that driver's records.
class OfficeDriverComplianceCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceCalendarScreen)

public:
    explicit OfficeDriverComplianceCalendarScreen(QWidget *parent = nullptr);
    ~OfficeDriverComplianceCalendarScreen() override;

    bool isLoading() const;

Q_SIGNALS:
    void loadSettled();

private:
    void render();

    std::shared_ptr<DriverComplianceService> m_service;
    std::optional<QList<ComplianceCalendarEntry>> m_entries;
    OfficeRecordPage *m_frame = nullptr;
};
