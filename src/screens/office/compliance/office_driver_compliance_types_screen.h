#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"
#include "platform/async/generation.h"

class DriverComplianceService;
class QVBoxLayout;

// "/office/driver-compliance/types": built-in and custom compliance types, active or not;
// custom ones can be added and edited.
class OfficeDriverComplianceTypesScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriverComplianceTypesScreen)

public:
    explicit OfficeDriverComplianceTypesScreen(QWidget *parent = nullptr);
    ~OfficeDriverComplianceTypesScreen() override;

    bool isLoading() const { return m_loading; }
    void _reload();

Q_SIGNALS:
    void loadSettled();
    // A save has ended, written or refused.
    void saveSettled();

private:
    QCoro::Task<> load(platform::Generation::Ticket ticket);
    QCoro::Task<> _showEditor(std::optional<ComplianceType> type);
    void render();

    std::shared_ptr<DriverComplianceService> m_service;
    platform::Generation m_loads;
    bool m_loading = true;
    std::optional<QList<ComplianceType>> m_types;
    std::optional<QString> m_failure;
    QVBoxLayout *m_bodyLayout = nullptr;
};
