/*
 * Lists the driver's documents under three filters and sends out receipts that are waiting in the
 * service's outbox. The first load shows the list and then drains the outbox; later refreshes,
 * including the one on return from a document, drain first and load afterwards, so the list can
 * reflect what was just sent. Two flags tie these paths together: one marks a drain in progress,
 * the other remembers a refresh asked for meanwhile. Filtering works on the items already held.
 */
#include "screens/driver/information/driver_documents_screen.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "documents/company_document_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_style.h"

// Drain failures are written here at debug level and are not shown to the driver.
Q_LOGGING_CATEGORY(lcDriverDocuments, "plimsorra.driver.documents")

namespace {

using DocumentFilter = DriverDocumentFilter;
using DocumentTexts = DriverDocumentsPresentation;

// The index of a clicked pill is looked up here, but the selected pill is set from the enum's
// number, so both orders have to agree.
const DocumentFilter kDocumentFilters[]
    = {DocumentFilter::current, DocumentFilter::acknowledged, DocumentFilter::expired};

// A new document leaves the switch and gets the blue at the end.
QColor driverDocumentStatusColor(DriverDocumentStatus status)
{
    switch (status) {
    case DriverDocumentStatus::viewed:
        return AppPalette::slate;
    case DriverDocumentStatus::acknowledged:
        return AppPalette::green;
    case DriverDocumentStatus::expired:
        return AppPalette::red;
    case DriverDocumentStatus::newDocument:
        break;
    }
    return AppPalette::brandBlue;
}

// The coroutine holds its own share of the service, so closing the screen does not end the
// service's life in the middle of a request.
QCoro::Task<QList<DriverDocumentItem>>
driverDocumentsOf(std::shared_ptr<CompanyDocumentService> service)
{
    co_return co_await service->getDriverDocuments();
}

} // namespace

DriverDocumentsScreen::DriverDocumentsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<CompanyDocumentService>())
{
    setObjectName(QStringLiteral("driverDocumentsScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("Documents");
    options.loadingText = QStringLiteral("Loading documents…");
    options.emptyIcon = QStringLiteral("description");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverProfile);
    options.refresh = [this] { refresh(); };
    // Both hooks go through the drain before loading, unlike the first load started at the end of
    // this constructor.
    options.reload = [this] { return runRefresh(); };
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText(QStringLiteral("Unable to load documents."));
    connect(m_list, &DriverListPage::loaded, this, &DriverDocumentsScreen::loaded);
    QStringList labels;
    for (const DocumentFilter filter : kDocumentFilters)
        labels.append(DocumentTexts::filterLabel(filter));
    m_pills = m_list->addFilters(labels, int(m_filter),
                                 [this](int index) { selectFilter(kDocumentFilters[index]); });
    render();
    platform::runDetached(firstLoad(), QStringLiteral("driver documents"));
}

DriverDocumentsScreen::~DriverDocumentsScreen() = default;

bool DriverDocumentsScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverDocumentsScreen::refresh()
{
    platform::runDetached(runRefresh(), QStringLiteral("driver documents refresh"));
}

// Shows the list first, then drains. Each wait is followed by a check that the screen still
// exists, and the local share of the service keeps the drain valid without it.
QCoro::Task<> DriverDocumentsScreen::firstLoad()
{
    QPointer<DriverDocumentsScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    co_await load();
    // A refresh may have begun while the list was loading. It is then draining already, so this
    // path leaves the work to it.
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
        // Requests are not counted: three refreshes during one drain set the same flag and lead to
        // one further round. The caller's task ends here, before that round has run.
        m_refreshAsked = true;
        co_return;
    }
    QPointer<DriverDocumentsScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    do {
        // Cleared before the wait, so that a request arriving during this round is kept and seen
        // by the loop's condition.
        m_refreshAsked = false;
        m_draining = true;
        bool drained = true;
        try {
            co_await service->drainReceiptOutbox();
        } catch (...) {
            // The failure is noted rather than passed on, so the loop can still clear its flag and
            // finish.
            drained = false;
            qCDebug(lcDriverDocuments).noquote()
                << "receipt drain failed: " + platform::logSummaryOf(std::current_exception());
        }
        // The members below may be gone after the wait, so the flag is touched only if the screen
        // is still there.
        if (!self)
            co_return;
        m_draining = false;
        // After a failed drain this round does not load, and the list stays as it is.
        if (drained)
            co_await load();
        if (!self)
            co_return;
    } while (m_refreshAsked);
    // Reached when no further round is asked for, whether or not the last drain succeeded.
    emit refreshFinished();
}

// Stores all the items unfiltered; it does not touch the outbox, which is why both the first load
// and the refresh can use it.
QCoro::Task<> DriverDocumentsScreen::load()
{
    return m_list->load(driverDocumentsOf(m_service),
                        [this](QList<DriverDocumentItem> items) { m_items = std::move(items); });
}

// Needs no request, since the items for all three pills are already in memory.
void DriverDocumentsScreen::selectFilter(DriverDocumentFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

// The refresh on return sends receipts left by the visited document before fetching the list. The
// screen may have been destroyed while the other route was open, so it is checked first.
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
    const bool listed = !m_list->isLoading() && !m_list->failure();
    // An empty list stands in while loading or after a failure, so old items are not shown as
    // current.
    const QList<DriverDocumentItem> shown
        = listed ? DocumentTexts::filtered(m_items, m_filter) : QList<DriverDocumentItem>();
    m_list->header()->setTexts(
        m_list->isLoading() ? QString() : DocumentTexts::overviewHeadline(m_filter, shown, false),
        DocumentTexts::overviewSubtitle(m_filter, shown, m_list->isLoading()));
    QVBoxLayout *rows = m_list->showState(shown.isEmpty(), DocumentTexts::emptyText(m_filter));
    if (!rows)
        return;
    for (const DriverDocumentItem &item : shown) {
        DriverInformationTileContent content;
        content.icon = QStringLiteral("description");
        content.iconColor = AppPalette::brandBlue;
        content.title = item.document.title;
        content.meta = DocumentTexts::documentMeta(item.document);
        // Surrounding spaces are removed; a missing description becomes an empty string.
        content.detail = item.document.description.value_or(QString()).trimmed();
        if (item.document.requiresAcknowledgement)
            content.note = QStringLiteral("Acknowledgement required");
        content.badge = driverInformationBadge(DocumentTexts::statusLabel(item.status),
                                               driverDocumentStatusColor(item.status));
        content.chevron = true;
        auto *tile = new DriverInformationTile(content, true);
        tile->setObjectName(QStringLiteral("documentTile"));
        tile->setProperty("documentId", item.document.id);
        // Copied for the handler, because the item belongs to a list that ends with this call.
        const QString id = item.document.id;
        connect(tile, &DriverInformationTile::clicked, this, [this, id] {
            platform::runDetached(openDocument(id), QStringLiteral("open document"));
        });
        rows->addWidget(tile);
    }
}
