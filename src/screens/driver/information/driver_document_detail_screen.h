#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"

class CompanyDocumentService;
class DriverDetailPage;
class QCheckBox;

namespace platform {
class Router;
}

// One company document as the driver sees it: its facts, "Open document" (which records the
// view and opens the file outside the app) and, where the office asks for it, the driver's
// acknowledgement behind a confirmation tick. Opening and acknowledging share one busy flag.
class DriverDocumentDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverDocumentDetailScreen)

public:
    static const QString confirmationWording;

    DriverDocumentDetailScreen(platform::Router &router, QString documentId,
                               QWidget *parent = nullptr);
    ~DriverDocumentDetailScreen() override;

    bool isLoading() const;
    bool isBusy() const;
    void reload();

Q_SIGNALS:
    void loaded();
    void actionFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> openDocument();
    QCoro::Task<> acknowledge();
    void render();

    platform::Router &m_router;
    QString m_documentId;
    std::shared_ptr<CompanyDocumentService> m_service;
    bool m_confirmed = false;
    std::optional<DriverDocumentItem> m_item;

    DriverDetailPage *m_page = nullptr;
};
