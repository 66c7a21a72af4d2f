#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"
#include "documents/driver_compliance_presentation.h"

class DriverComplianceService;
class DriverFilterPillCard;
class DriverListPage;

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
    bool isLoading() const;
    void reload();

Q_SIGNALS:
    void loaded();
    void uploadFinished();

private:
    void showUploading();
    QCoro::Task<> load();
    QCoro::Task<> upload(QString recordId);
    void selectFilter(DriverComplianceFilter filter);
    void render();

    platform::Router &m_router;
    std::shared_ptr<DriverComplianceService> m_service;
    DriverComplianceFilter m_filter = DriverComplianceFilter::current;
    // The record whose evidence is being picked or sent: one upload at a time, shown on its
    // button, the other buttons waiting.
    std::optional<QString> m_uploading;
    QList<DriverComplianceRecord> m_records;

    DriverListPage *m_list = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
