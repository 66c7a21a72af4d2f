#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"
#include "documents/driver_documents_presentation.h"

class CompanyDocumentService;
class DriverFilterPillCard;
class DriverListPage;

namespace platform {
class Router;
}

// The company documents published to the driver through three filters applied on the device.
// This is where receipts kept while offline are sent: after the first load, and before every
// refresh and every return from a document.
class DriverDocumentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverDocumentsScreen)

public:
    explicit DriverDocumentsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverDocumentsScreen() override;

    DriverDocumentFilter filter() const { return m_filter; }
    bool isLoading() const;
    // Sends the queued receipts, then reloads; a failed send ends it with the list as it was.
    void refresh();

Q_SIGNALS:
    void loaded();
    void refreshFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> firstLoad();
    QCoro::Task<> runRefresh();
    QCoro::Task<> openDocument(QString documentId);
    void selectFilter(DriverDocumentFilter filter);
    void render();

    platform::Router &m_router;
    std::shared_ptr<CompanyDocumentService> m_service;
    DriverDocumentFilter m_filter = DriverDocumentFilter::current;
    bool m_draining = false;
    // A refresh was asked for while receipts were being sent.
    bool m_refreshAsked = false;
    QList<DriverDocumentItem> m_items;

    DriverListPage *m_list = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
