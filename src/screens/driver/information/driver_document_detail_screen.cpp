/*
 * Shows one company document with its details, a button that opens its file, and a confirmation
 * card when an acknowledgement is due. Loading joins the document with the driver's status of it,
 * and the result drives the whole render. Opening and acknowledging both run through the page's
 * action call, which reports the outcome back. Opening reloads the screen to pick up the new
 * status, whereas acknowledging leaves it.
 */
#include "screens/driver/information/driver_document_detail_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "documents/company_document_service.h"
#include "documents/driver_documents_presentation.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/outward_services.h"
#include "platform/ui/transient_message.h"
#include "widgets/driver_detail_page.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_style.h"
#include "widgets/wrapping_check_box.h"

namespace {

// The name becomes the label's object name and is read as Latin-1, so keep it to plain ASCII. The
// label is added at the end of the layout, which makes the order of calls the order on screen.
QLabel *documentDetailLine(QVBoxLayout *layout, const char *name, const QString &text, int size,
                           AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
}

// Serves two cases: a load that failed, and one that succeeded but found nothing published to this
// driver.
const QString kDocumentUnavailable = QStringLiteral("Unable to load this document.");

// The document with the driver's status of it; none when it is not published to the driver.
QCoro::Task<std::optional<DriverDocumentItem>>
publishedDocument(std::shared_ptr<CompanyDocumentService> service, QString documentId)
{
    // Asked first because an unknown id ends the search without fetching the driver's list.
    const std::optional<CompanyDocument> document = co_await service->getDocumentById(documentId);
    if (!document)
        co_return std::nullopt;
    const QList<DriverDocumentItem> items = co_await service->getDriverDocuments();
    for (const DriverDocumentItem &item : items) {
        // The two answers are joined by id: the document comes from the direct lookup and only the
        // status from the list. If the lookup finds document 7 but the list holds just 3 and 5,
        // the loop runs out and the result is empty.
        if (item.document.id == document->id)
            co_return DriverDocumentItem{*document, item.status};
    }
    co_return std::nullopt;
}

// Records the view, then hands the file's link to the system to open.
QCoro::Task<> openDocumentFile(std::shared_ptr<CompanyDocumentService> service,
                               CompanyDocument document)
{
    // The order matters: if recording the view throws, no link is requested and the file stays
    // closed.
    co_await service->markViewed(document);
    const std::optional<QString> link = co_await service->getSignedUrl(document);
    // A missing link and an empty one are both turned into an exception, so the action fails
    // rather than launching an empty address.
    if (!link || link->isEmpty())
        throw platform::StateError(QStringLiteral("Unable to open this document right now."));
    // The link grants reading the file for an hour: it goes to the system's handler only, never
    // into a log or a message.
    const QUrl url(*link);
    const std::shared_ptr<platform::UrlLauncher> launcher
        = platform::PlatformServices::urlLauncher();
    // A refusal by the launcher arrives as false, not as an exception, so it is converted to one
    // here.
    const bool opened = co_await launcher->launch(url);
    if (!opened)
        throw platform::StateError(QStringLiteral("Could not open the document on this device."));
}

// Its frame owns the service and a copy of the document, so neither depends on the screen staying
// open during the request.
QCoro::Task<> acknowledgedDocument(std::shared_ptr<CompanyDocumentService> service,
                                   CompanyDocument document)
{
    co_await service->acknowledge(document);
}

} // namespace

const QString DriverDocumentDetailScreen::confirmationWording
    = QStringLiteral("I confirm that I have read and understood this document.");

DriverDocumentDetailScreen::DriverDocumentDetailScreen(platform::Router &router, QString documentId,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_documentId(std::move(documentId))
    , m_service(std::make_shared<CompanyDocumentService>())
{
    setObjectName(QStringLiteral("driverDocumentDetailScreen"));
    // The page gets the load and render steps as callbacks into this object. The first render
    // below needs the page pointer, so it cannot come before this.
    m_page = new DriverDetailPage(
        this, QStringLiteral("Document"),
        DriverPageFrame::backTo(m_router, AppRoutes::driverDocuments), [this] { return load(); },
        [this] { render(); });
    m_page->setFailureText(kDocumentUnavailable);
    connect(m_page, &DriverDetailPage::loaded, this, &DriverDocumentDetailScreen::loaded);
    render();
    reload();
}

DriverDocumentDetailScreen::~DriverDocumentDetailScreen() = default;

bool DriverDocumentDetailScreen::isLoading() const
{
    return m_page->isLoading();
}

bool DriverDocumentDetailScreen::isBusy() const
{
    return m_page->isBusy();
}

void DriverDocumentDetailScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver document"));
}

// An empty result is stored like any other and is not a failure; render then finds no item and
// shows the unavailable text.
QCoro::Task<> DriverDocumentDetailScreen::load()
{
    return m_page->load(publishedDocument(m_service, m_documentId),
                        [this](std::optional<DriverDocumentItem> item) { m_item = item; });
}

// Does nothing while another action runs or before a document is loaded. The document is copied
// into the action, so a reload that replaces the item cannot affect it.
QCoro::Task<> DriverDocumentDetailScreen::openDocument()
{
    if (m_page->isBusy() || !m_item)
        co_return;
    QPointer<DriverDocumentDetailScreen> self(this);
    // The answer has three values. Empty ends the call without a signal, false sends only the
    // finished signal, and true also starts a reload.
    const std::optional<bool> done
        = co_await m_page->act(openDocumentFile(m_service, m_item->document),
                               QStringLiteral("Unable to open this document right now."));
    if (!self || !done)
        co_return;
    // The view has just been recorded, so the status line may be out of date. The reload is not
    // waited for before the signal goes out.
    if (*done)
        reload();
    emit actionFinished();
}

// Busy or missing items are ignored silently, but an unticked box gets a message and the finished
// signal, as the driver did press the button. Nothing is sent to the service in either case.
QCoro::Task<> DriverDocumentDetailScreen::acknowledge()
{
    if (m_page->isBusy() || !m_item)
        co_return;
    if (!m_confirmed) {
        platform::ui::showTransientMessage(
            window(), QStringLiteral("Confirm you have read and understood the document."));
        emit actionFinished();
        co_return;
    }
    QPointer<DriverDocumentDetailScreen> self(this);
    const std::optional<bool> done
        = co_await m_page->act(acknowledgedDocument(m_service, m_item->document),
                               QStringLiteral("Could not acknowledge this document."));
    if (!self || !done)
        co_return;
    // The screen stays open after a failed acknowledgement, with the tick kept in its member, so
    // the driver can press again.
    if (!*done) {
        emit actionFinished();
        co_return;
    }
    platform::ui::showTransientMessage(window(), QStringLiteral("Document acknowledged."));
    // Emitted before navigating, because leaving the route may destroy this object.
    emit actionFinished();
    // When there is no route to go back to, as pop reports by returning false, the document list
    // is opened instead.
    if (!m_router.pop())
        m_router.go(AppRoutes::driverDocuments);
}

void DriverDocumentDetailScreen::render()
{
    // Without an item there is no layout to fill, which is what makes the dereference below valid.
    QVBoxLayout *layout = m_page->showState(m_item.has_value(), kDocumentUnavailable);
    if (!layout)
        return;
    using Texts = DriverDocumentsPresentation;
    const CompanyDocument &document = m_item->document;
    {
        QVBoxLayout *lines
            = DriverDetailPage::addSection(layout, QStringLiteral("documentCard"), 6);
        documentDetailLine(lines, "titleLabel", document.title, AppType::title, AppWeight::bold,
                           AppPalette::ink);
        // A description that is absent or made of spaces only becomes an empty string here and
        // adds no line.
        const QString description = document.description.value_or(QString()).trimmed();
        if (!description.isEmpty())
            documentDetailLine(lines, "descriptionLabel", description, 15, AppWeight::regular,
                               AppPalette::ink);
        documentDetailLine(lines, "categoryLabel", QStringLiteral("Category: ") + document.category,
                           AppType::body, AppWeight::regular, AppPalette::slate);
        documentDetailLine(lines, "versionLabel",
                           QStringLiteral("Version: ") + QString::number(document.version),
                           AppType::body, AppWeight::regular, AppPalette::slate);
        documentDetailLine(lines, "publishedLabel",
                           QStringLiteral("Published: ")
                               + Texts::formatDateTime(document.publishedAt),
                           AppType::body, AppWeight::regular, AppPalette::slate);
        // Only documents with an expiry date get this line; the optional must not be read
        // otherwise.
        if (document.expiresAt)
            documentDetailLine(lines, "expiresLabel",
                               QStringLiteral("Expires: ")
                                   + Texts::formatDateTime(*document.expiresAt),
                               AppType::body, AppWeight::regular, AppPalette::slate);
        documentDetailLine(lines, "statusLabel",
                           QStringLiteral("Status: ") + Texts::statusLabel(m_item->status),
                           AppType::body, AppWeight::semiBold, AppPalette::ink);
    }
    // The enabled and busy states are fixed from the page's flag as the button is built, so a
    // later change shows only after another render.
    auto *open = new DriverPremiumCtaButton(
        QStringLiteral("Open document"),
        [this] { platform::runDetached(openDocument(), QStringLiteral("open document file")); },
        !m_page->isBusy(), m_page->isBusy(), QStringLiteral("Opening…"),
        QStringLiteral("open_in_new"));
    open->setObjectName(QStringLiteral("openDocumentButton"));
    layout->addWidget(open);
    // All three conditions must hold. A viewed document that requires acknowledgement gets the
    // card; the same document once acknowledged or expired does not.
    const bool asking = document.requiresAcknowledgement
        && m_item->status != DriverDocumentStatus::acknowledged
        && m_item->status != DriverDocumentStatus::expired;
    if (asking) {
        QVBoxLayout *lines
            = DriverDetailPage::addSection(layout, QStringLiteral("acknowledgeCard"), 8);
        auto *tick = new WrappingCheckBox(confirmationWording);
        tick->setObjectName(QStringLiteral("confirmCheckBox"));
        // Each render builds a new box, so the tick is restored from the member. This happens
        // before the signal is connected, so restoring it does not run the handler.
        tick->setChecked(m_confirmed);
        tick->setEnabled(!m_page->isBusy());
        QFont tickFont = tick->font();
        tickFont.setWeight(AppWeight::semiBold);
        tick->setFont(tickFont);
        QPalette tickPalette = tick->palette();
        // Only the active and inactive groups are set, leaving the disabled colour as it was, so a
        // locked box can still look locked.
        tickPalette.setColor(QPalette::Active, QPalette::WindowText, AppPalette::ink);
        tickPalette.setColor(QPalette::Inactive, QPalette::WindowText, AppPalette::ink);
        tick->setPalette(tickPalette);
        connect(tick, &QCheckBox::toggled, this, [this](bool checked) { m_confirmed = checked; });
        lines->addWidget(tick);
        documentDetailLine(lines, "confirmSubtitleLabel",
                           QStringLiteral("This is not an electronic signature."), AppType::label,
                           AppWeight::regular, AppPalette::slate);
        auto *acknowledgeButton = new DriverPremiumCtaButton(
            QStringLiteral("Acknowledge"),
            [this] {
                platform::runDetached(acknowledge(), QStringLiteral("acknowledge document"));
            },
            !m_page->isBusy(), m_page->isBusy(), QStringLiteral("Saving…"),
            QStringLiteral("task_alt"));
        acknowledgeButton->setObjectName(QStringLiteral("acknowledgeButton"));
        lines->addWidget(acknowledgeButton);
    }
}
