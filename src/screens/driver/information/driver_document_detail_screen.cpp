#include "screens/driver/information/driver_document_detail_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/company_document_service.h"
#include "documents/driver_documents_presentation.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/outward_services.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"
#include "widgets/wrapping_check_box.h"

namespace {

QLabel *documentDetailLine(QVBoxLayout *layout, const char *name, const QString &text, int size,
                           QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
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
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Document"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverDocuments);
    }));
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    render();
    reload();
}

DriverDocumentDetailScreen::~DriverDocumentDetailScreen() = default;

void DriverDocumentDetailScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver document"));
}

QCoro::Task<> DriverDocumentDetailScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverDocumentDetailScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    const QString documentId = m_documentId;
    m_loading = true;
    render();
    std::optional<DriverDocumentItem> found;
    try {
        const std::optional<CompanyDocument> document
            = co_await service->getDocumentById(documentId);
        if (document) {
            const QList<DriverDocumentItem> items = co_await service->getDriverDocuments();
            for (const DriverDocumentItem &item : items) {
                if (item.document.id == document->id) {
                    found = DriverDocumentItem{*document, item.status};
                    break;
                }
            }
        }
    } catch (...) {
        found.reset();
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_item = found;
    render();
    emit loaded();
}

QCoro::Task<> DriverDocumentDetailScreen::openDocument()
{
    if (m_busy || !m_item)
        co_return;
    QPointer<DriverDocumentDetailScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    const CompanyDocument document = m_item->document;
    m_busy = true;
    render();
    std::optional<QString> failure;
    try {
        co_await service->markViewed(document);
        const std::optional<QString> link = co_await service->getSignedUrl(document);
        if (!link || link->isEmpty())
            throw platform::StateError(QStringLiteral("Unable to open this document right now."));
        // The link grants reading the file for an hour: it goes to the system's handler only,
        // never into a log or a message.
        const QUrl url(*link);
        const std::shared_ptr<platform::UrlLauncher> launcher
            = platform::PlatformServices::urlLauncher();
        const bool opened = co_await launcher->launch(url);
        if (!opened)
            throw platform::StateError(
                QStringLiteral("Could not open the document on this device."));
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Unable to open this document right now."));
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        render();
        platform::ui::showTransientMessage(window(), *failure);
    } else {
        reload();
    }
    emit actionFinished();
}

QCoro::Task<> DriverDocumentDetailScreen::acknowledge()
{
    if (m_busy || !m_item)
        co_return;
    if (!m_confirmed) {
        platform::ui::showTransientMessage(
            window(), QStringLiteral("Confirm you have read and understood the document."));
        emit actionFinished();
        co_return;
    }
    QPointer<DriverDocumentDetailScreen> self(this);
    std::shared_ptr<CompanyDocumentService> service = m_service;
    const CompanyDocument document = m_item->document;
    m_busy = true;
    render();
    std::optional<QString> failure;
    try {
        co_await service->acknowledge(document);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Could not acknowledge this document."));
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        render();
        platform::ui::showTransientMessage(window(), *failure);
        emit actionFinished();
        co_return;
    }
    platform::ui::showTransientMessage(window(), QStringLiteral("Document acknowledged."));
    emit actionFinished();
    if (!m_router.pop())
        m_router.go(AppRoutes::driverDocuments);
}

void DriverDocumentDetailScreen::render()
{
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading && !m_item) {
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading…"), true));
        layout->addStretch(1);
        return;
    }
    if (!m_item) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load this document."));
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
        layout->addStretch(1);
        return;
    }
    using Texts = DriverDocumentsPresentation;
    const CompanyDocument &document = m_item->document;
    {
        auto *body = new QWidget;
        auto *lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        documentDetailLine(lines, "titleLabel", document.title, 20, QFont::Bold,
                           OfficePalette::ink);
        const QString description = document.description.value_or(QString()).trimmed();
        if (!description.isEmpty())
            documentDetailLine(lines, "descriptionLabel", description, 15, QFont::Normal,
                               OfficePalette::ink);
        documentDetailLine(lines, "categoryLabel", QStringLiteral("Category: ") + document.category,
                           14, QFont::Normal, OfficePalette::slate);
        documentDetailLine(lines, "versionLabel",
                           QStringLiteral("Version: ") + QString::number(document.version), 14,
                           QFont::Normal, OfficePalette::slate);
        documentDetailLine(lines, "publishedLabel",
                           QStringLiteral("Published: ")
                               + Texts::formatDateTime(document.publishedAt),
                           14, QFont::Normal, OfficePalette::slate);
        if (document.expiresAt)
            documentDetailLine(lines, "expiresLabel",
                               QStringLiteral("Expires: ")
                                   + Texts::formatDateTime(*document.expiresAt),
                               14, QFont::Normal, OfficePalette::slate);
        documentDetailLine(lines, "statusLabel",
                           QStringLiteral("Status: ") + Texts::statusLabel(m_item->status), 14,
                           QFont::DemiBold, OfficePalette::ink);
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("documentCard"));
        layout->addWidget(card);
    }
    auto *open = new DriverPremiumCtaButton(
        QStringLiteral("Open document"),
        [this] { platform::runDetached(openDocument(), QStringLiteral("open document file")); },
        !m_busy, m_busy, QStringLiteral("Opening…"), QStringLiteral("open_in_new"));
    open->setObjectName(QStringLiteral("openDocumentButton"));
    layout->addWidget(open);
    const bool asking = document.requiresAcknowledgement
        && m_item->status != DriverDocumentStatus::acknowledged
        && m_item->status != DriverDocumentStatus::expired;
    if (asking) {
        auto *body = new QWidget;
        auto *lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        auto *tick = new WrappingCheckBox(confirmationWording);
        tick->setObjectName(QStringLiteral("confirmCheckBox"));
        tick->setChecked(m_confirmed);
        tick->setEnabled(!m_busy);
        QFont tickFont = tick->font();
        tickFont.setWeight(QFont::DemiBold);
        tick->setFont(tickFont);
        QPalette tickPalette = tick->palette();
        tickPalette.setColor(QPalette::Active, QPalette::WindowText, OfficePalette::ink);
        tickPalette.setColor(QPalette::Inactive, QPalette::WindowText, OfficePalette::ink);
        tick->setPalette(tickPalette);
        connect(tick, &QCheckBox::toggled, this, [this](bool checked) { m_confirmed = checked; });
        lines->addWidget(tick);
        documentDetailLine(lines, "confirmSubtitleLabel",
                           QStringLiteral("This is not an electronic signature."), 13,
                           QFont::Normal, OfficePalette::slate);
        auto *acknowledgeButton = new DriverPremiumCtaButton(
            QStringLiteral("Acknowledge"),
            [this] {
                platform::runDetached(acknowledge(), QStringLiteral("acknowledge document"));
            },
            !m_busy, m_busy, QStringLiteral("Saving…"), QStringLiteral("task_alt"));
        acknowledgeButton->setObjectName(QStringLiteral("acknowledgeButton"));
        lines->addWidget(acknowledgeButton);
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("acknowledgeCard"));
        layout->addWidget(card);
    }
    layout->addStretch(1);
}
