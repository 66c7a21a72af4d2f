#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"

class DriverComplianceService;
class OfficeRecordPage;

// "/office/driver-compliance/types": built-in and custom compliance types, active or not;
// custom ones can be added and edited.
class OfficeDriverComplianceTypesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceTypesScreen)

public:
    explicit OfficeDriverComplianceTypesScreen(QWidget *parent = nullptr);
    ~OfficeDriverComplianceTypesScreen() override;

    bool isLoading() const;
    void _reload();

Q_SIGNALS:
    void loadSettled();
    // A save has ended, written or refused.
    void saveSettled();

private:
    QCoro::Task<> _showEditor(std::optional<ComplianceType> type);
    void render();

    std::shared_ptr<DriverComplianceService> m_service;
    std::optional<QList<ComplianceType>> m_types;
    OfficeRecordPage *m_frame = nullptr;
};
