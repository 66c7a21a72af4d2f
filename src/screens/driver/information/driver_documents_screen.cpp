#include "screens/driver/information/driver_documents_screen.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "documents/company_document_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

Q_LOGGING_CATEGORY(lcDriverDocuments, "plimsorra.driver.documents")

namespace {

using DocumentFilter = DriverDocumentFilter;
using DocumentTexts = DriverDocumentsPresentation;

const DocumentFilter kDocumentFilters[]
    = {DocumentFilter::current, DocumentFilter::acknowledged, DocumentFilter::expired};

QColor driverDocumentStatusColor(DriverDocumentStatus status)
{
    switch (status) {
    case DriverDocumentStatus::viewed:
        return OfficePalette::slate;
    case DriverDocumentStatus::acknowledged:
        return OfficePalette::green;
    case DriverDocumentStatus::expired:
        return OfficePalette::red;
    case DriverDocumentStatus::newDocument:
        break;
    }
    return OfficePalette::brandBlue;
}

} // namespace

DriverDocumentsScreen::DriverDocumentsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<CompanyDocumentService>())
{
    setObjectName(QStringLiteral("driverDocumentsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Documents"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverProfile);
    }));
    m_frame->addTrailing(driverInformationRefreshButton([this] { refresh(); }, this));
    m_frame->setReload([this]() -> QCoro::Task<> { return runRefresh(); });
    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);
    QStringList labels;
    for (const DocumentFilter filter : kDocumentFilters)
        labels.append(DocumentTexts::filterLabel(filter));
    m_pills = new DriverFilterPillCard({labels}, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kDocumentFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    render();
    platform::runDetached(firstLoad(), QStringLiteral("driver documents"));
}

DriverDocumentsScreen::~DriverDocumentsScreen() = default;

void DriverDocumentsScreen::refresh()
{
    platform::runDetached(runRefresh(), QStringLiteral("driver documents refresh"));
}

QCoro::Task<> DriverDocumentsScreen::firstLoad()
{
    QPointer<DriverDocumentsScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    co_await load();
    if (!self || m_draining)
        co_return;
    // Sent after the list is shown so the driver never waits on old receipts; the list is not
    // reloaded for them.
    m_draining = true;
    try {
        co_await service->drainReceiptOutbox();
    } catch (...) {
        qCDebug(lcDriverDocuments).noquote()
            << "receipt drain failed: " + platform::logSummaryOf(std::current_exception());
    }
    if (!self)
        co_return;
    m_draining = false;
    // A refresh asked for while it ran (say, on the way back from a document just
    // acknowledged) is carried out now: the list above may already be out of date.
    if (m_refreshAsked)
        co_await runRefresh();
}

QCoro::Task<> DriverDocumentsScreen::runRefresh()
{
    // Two drains at once would both send the receipts they read: a refresh asked for while one
    // runs is remembered, and the one running drains and reloads again when it ends.
    if (m_draining) {
        m_refreshAsked = true;
        co_return;
    }
    QPointer<DriverDocumentsScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    do {
        m_refreshAsked = false;
        m_draining = true;
        bool drained = true;
        try {
            co_await service->drainReceiptOutbox();
        } catch (...) {
            drained = false;
            qCDebug(lcDriverDocuments).noquote()
                << "receipt drain failed: " + platform::logSummaryOf(std::current_exception());
        }
        if (!self)
            co_return;
        m_draining = false;
        if (drained)
            co_await load();
        if (!self)
            co_return;
    } while (m_refreshAsked);
    emit refreshFinished();
}

QCoro::Task<> DriverDocumentsScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverDocumentsScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    m_loading = true;
    render();
    QList<DriverDocumentItem> items;
    bool failed = false;
    try {
        items = co_await service->getDriverDocuments();
    } catch (...) {
        failed = true;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    m_items = items;
    render();
    emit loaded();
}

void DriverDocumentsScreen::selectFilter(DriverDocumentFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

QCoro::Task<> DriverDocumentsScreen::openDocument(QString documentId)
{
    QPointer<DriverDocumentsScreen> self(this);
    const QString location = AppRoutes::driverDocument(documentId);
    co_await m_router.pushForResult(location);
    if (self)
        co_await runRefresh();
}

void DriverDocumentsScreen::render()
{
    const QList<DriverDocumentItem> shown = m_loading || m_failed
        ? QList<DriverDocumentItem>()
        : DocumentTexts::filtered(m_items, m_filter);
    m_header->setTexts(m_loading ? QString()
                                 : DocumentTexts::overviewHeadline(m_filter, shown, false),
                       DocumentTexts::overviewSubtitle(m_filter, shown, m_loading));
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading documents…"), true));
    } else if (m_failed) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load documents."));
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
    } else if (shown.isEmpty()) {
        auto *empty
            = new AsyncStateCard(QStringLiteral("description"), DocumentTexts::emptyText(m_filter));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        for (const DriverDocumentItem &item : shown) {
            DriverInformationTileContent content;
            content.icon = QStringLiteral("description");
            content.iconColor = OfficePalette::brandBlue;
            content.title = item.document.title;
            content.meta = DocumentTexts::documentMeta(item.document);
            content.detail = item.document.description.value_or(QString()).trimmed();
            if (item.document.requiresAcknowledgement)
                content.note = QStringLiteral("Acknowledgement required");
            content.badge = driverInformationBadge(DocumentTexts::statusLabel(item.status),
                                                   driverDocumentStatusColor(item.status));
            content.chevron = true;
            auto *tile = new DriverInformationTile(content, true);
            tile->setObjectName(QStringLiteral("documentTile"));
            tile->setProperty("documentId", item.document.id);
            const QString id = item.document.id;
            connect(tile, &DriverInformationTile::clicked, this, [this, id] {
                platform::runDetached(openDocument(id), QStringLiteral("open document"));
            });
            layout->addWidget(tile);
        }
    }
    layout->addStretch(1);
}
