#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document.h"

class DriverListPage;
class VehicleDocumentService;

namespace platform {
class Router;
}

// The vehicle papers the office made visible to drivers, read-only, grouped by type. The
// backend decides which the driver may see; there is one load, and leaving and coming back
// retries.
class DriverVehicleDocumentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverVehicleDocumentsScreen)

public:
    explicit DriverVehicleDocumentsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverVehicleDocumentsScreen() override;

    bool isLoading() const;

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void render();

    platform::Router &m_router;
    std::shared_ptr<VehicleDocumentService> m_service;
    QList<VehicleDocument> m_documents;

    DriverListPage *m_list = nullptr;
};
