#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/company_document.h"
#include "platform/async/generation.h"

class CompanyDocumentService;
class DriverPageFrame;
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

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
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
    platform::Generation m_loads;
    bool m_loading = true;
    bool m_busy = false;
    bool m_confirmed = false;
    std::optional<DriverDocumentItem> m_item;

    DriverPageFrame *m_frame = nullptr;
    QWidget *m_shown = nullptr;
};
