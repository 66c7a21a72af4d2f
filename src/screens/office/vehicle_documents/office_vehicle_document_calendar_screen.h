#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document_calendar_entry.h"

class OfficeListPage;
class OfficeRecordPage;
class VehicleDocumentService;

// "/office/vehicle-documents/calendar": the documents expiring from today to 90 days on, in
// the order the backend gives, each opening its page.
class OfficeVehicleDocumentCalendarScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehicleDocumentCalendarScreen)

public:
    explicit OfficeVehicleDocumentCalendarScreen(QWidget *parent = nullptr);
    ~OfficeVehicleDocumentCalendarScreen() override;

    bool isLoading() const;

Q_SIGNALS:
    void loadSettled();

private:
    void reload();
    void render();
    QWidget *buildTable() const;
    QWidget *buildMobileRow(int row) const;

    std::shared_ptr<VehicleDocumentService> m_service;
    std::optional<QList<VehicleDocumentCalendarEntry>> m_entries;
    OfficeRecordPage *m_frame = nullptr;
    OfficeListPage *m_list = nullptr;
};
