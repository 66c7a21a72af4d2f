#include "screens/driver/information/driver_announcement_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_service.h"
#include "comms/driver_announcements_presentation.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

namespace {

QLabel *announcementDetailLabel(QVBoxLayout *layout, const char *name, const QString &text,
                                int size, QFont::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

} // namespace

const QString DriverAnnouncementDetailScreen::confirmationWording
    = QStringLiteral("I confirm that I have read and understood this announcement.");

DriverAnnouncementDetailScreen::DriverAnnouncementDetailScreen(platform::Router &router,
                                                               QString announcementId,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_announcementId(std::move(announcementId))
    , m_service(std::make_shared<AnnouncementService>())
{
    setObjectName(QStringLiteral("driverAnnouncementDetailScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Announcement"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverAnnouncements);
    }));
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    render();
    reload();
}

DriverAnnouncementDetailScreen::~DriverAnnouncementDetailScreen() = default;

void DriverAnnouncementDetailScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver announcement"));
}

QCoro::Task<> DriverAnnouncementDetailScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverAnnouncementDetailScreen> self(this);
    std::shared_ptr<AnnouncementService> service = m_service;
    const QString announcementId = m_announcementId;
    m_loading = true;
    render();
    std::optional<AnnouncementDetail> detail;
    std::optional<QString> failure;
    try {
        const AnnouncementDetail fetched = co_await service->getDriverAnnouncement(announcementId);
        const DriverInformationSender sender = driverInformationSender();
        const QString versionId = fetched.currentVersion.id;
        // The first try is not queued: a second try usually gets through, and only when that
        // one fails too is the view kept for later.
        bool viewRecorded = true;
        try {
            co_await service->recordView(announcementId, sender.workplaceId, sender.driverId,
                                         versionId, false);
        } catch (...) {
            viewRecorded = false;
        }
        if (!viewRecorded)
            co_await service->recordView(announcementId, sender.workplaceId, sender.driverId,
                                         versionId, true);
        detail = fetched;
        // The state was read before the view was recorded; the driver has it open now.
        if (detail->announcement.driverReadState == DriverAnnouncementReadState::unread)
            detail->announcement.driverReadState = DriverAnnouncementReadState::read;
    } catch (...) {
        failure = UserFacingError::from(std::current_exception());
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_detail = detail;
    render();
    emit loaded();
}

QCoro::Task<> DriverAnnouncementDetailScreen::acknowledge()
{
    if (m_busy || !m_detail)
        co_return;
    QPointer<DriverAnnouncementDetailScreen> self(this);
    std::shared_ptr<AnnouncementService> service = m_service;
    const QString announcementId = m_detail->announcement.id;
    const QString versionId = m_detail->currentVersion.id;
    const DriverInformationSender sender = driverInformationSender();
    m_busy = true;
    render();
    std::optional<QString> failure;
    try {
        co_await service->acknowledge(announcementId, sender.workplaceId, sender.driverId,
                                      versionId);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Could not acknowledge this announcement."));
    }
    if (!self)
        co_return;
    m_busy = false;
    if (failure) {
        // The receipt is queued when the driver and workplace are known; the driver still
        // learns that it did not reach the office yet.
        render();
        platform::ui::showTransientMessage(window(), *failure);
    } else {
        reload();
    }
    emit acknowledgeFinished();
}

void DriverAnnouncementDetailScreen::render()
{
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading && !m_detail) {
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading…"), true));
        layout->addStretch(1);
        return;
    }
    if (m_failure || !m_detail) {
        auto *error
            = new AsyncStateCard(QStringLiteral("error_outline"),
                                 m_failure.value_or(QStringLiteral("Something went wrong.")));
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
        layout->addStretch(1);
        return;
    }
    const AnnouncementDetail &detail = *m_detail;
    const AnnouncementSeverity severity = detail.currentVersion.severity;
    if (severity == AnnouncementSeverity::critical || severity == AnnouncementSeverity::urgent) {
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(MaterialIcons::label(severity == AnnouncementSeverity::critical
                                                ? QStringLiteral("error")
                                                : QStringLiteral("priority_high"),
                                            24, OfficePalette::red));
        QLabel *label = OfficeFonts::wrappedLabel(
            DriverAnnouncementsPresentation::severityLabel(severity) + QStringLiteral(" notice"),
            15, QFont::Bold, OfficePalette::red);
        label->setObjectName(QStringLiteral("severityLabel"));
        row->addWidget(label, 1);
        auto *card = new DriverHomeSurfaceCard(body, QMargins(16, 16, 16, 16), true);
        card->setObjectName(QStringLiteral("severityCard"));
        layout->addWidget(card);
    }
    {
        auto *body = new QWidget;
        auto *lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(8);
        announcementDetailLabel(lines, "titleLabel", detail.currentVersion.title, 20, QFont::Bold,
                                OfficePalette::ink);
        announcementDetailLabel(lines, "metaLabel",
                                DriverAnnouncementsPresentation::detailMeta(detail.announcement),
                                13, QFont::Normal, OfficePalette::slate);
        announcementDetailLabel(lines, "bodyLabel", detail.currentVersion.body, 15, QFont::Normal,
                                OfficePalette::ink);
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("announcementCard"));
        layout->addWidget(card);
    }
    if (detail.attachment) {
        auto *body = new QWidget;
        auto *row = new QHBoxLayout(body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(
            MaterialIcons::label(QStringLiteral("attach_file"), 22, OfficePalette::brandBlue));
        auto *lines = new QVBoxLayout;
        announcementDetailLabel(lines, "attachmentNameLabel", detail.attachment->originalFilename,
                                15, QFont::Bold, OfficePalette::ink);
        announcementDetailLabel(lines, "attachmentSubtitleLabel",
                                QStringLiteral("Attachment available"), 13, QFont::Normal,
                                OfficePalette::slate);
        row->addLayout(lines, 1);
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("attachmentCard"));
        layout->addWidget(card);
    }
    if (DriverAnnouncementsPresentation::isPendingAcknowledgement(detail.announcement)) {
        auto *body = new QWidget;
        auto *lines = new QVBoxLayout(body);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(12);
        announcementDetailLabel(lines, "confirmationLabel", confirmationWording, 15,
                                QFont::DemiBold, OfficePalette::ink);
        auto *button = new DriverPremiumCtaButton(
            QStringLiteral("I acknowledge"),
            [this] {
                platform::runDetached(acknowledge(), QStringLiteral("acknowledge announcement"));
            },
            true, m_busy, QStringLiteral("Saving…"), QStringLiteral("check_circle"));
        button->setObjectName(QStringLiteral("acknowledgeButton"));
        lines->addWidget(button);
        auto *card = new DriverHomeSurfaceCard(body);
        card->setObjectName(QStringLiteral("acknowledgeCard"));
        layout->addWidget(card);
    }
    layout->addStretch(1);
}
