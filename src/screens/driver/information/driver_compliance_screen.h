#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"
#include "documents/driver_compliance_presentation.h"
#include "platform/async/generation.h"

class DriverComplianceService;
class DriverFilterPillCard;
class DriverListHeader;
class DriverPageFrame;

namespace platform {
class Router;
}

// The compliance records the office keeps for the driver, through three filters applied on the
// device; records awaiting verification offer an evidence upload.
class DriverComplianceScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverComplianceScreen)

public:
    explicit DriverComplianceScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverComplianceScreen() override;

    DriverComplianceFilter filter() const { return m_filter; }
    bool isLoading() const { return m_loading; }
    void reload();

Q_SIGNALS:
    void loaded();
    void uploadFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> upload(QString recordId);
    void selectFilter(DriverComplianceFilter filter);
    void render();

    platform::Router &m_router;
    std::shared_ptr<DriverComplianceService> m_service;
    platform::Generation m_loads;
    DriverComplianceFilter m_filter = DriverComplianceFilter::current;
    bool m_loading = true;
    bool m_uploading = false;
    std::optional<QString> m_failure;
    QList<DriverComplianceRecord> m_records;

    DriverPageFrame *m_frame = nullptr;
    DriverListHeader *m_header = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
    QWidget *m_shown = nullptr;
};
