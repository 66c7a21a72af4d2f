#include "screens/driver/information/driver_announcements_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

namespace {

using AnnouncementFilter = DriverAnnouncementListFilter;
using AnnouncementTexts = DriverAnnouncementsPresentation;

const AnnouncementFilter kAnnouncementFilters[]
    = {AnnouncementFilter::current, AnnouncementFilter::unread, AnnouncementFilter::ackRequired};

QColor announcementReadStateColor(DriverAnnouncementReadState state)
{
    switch (state) {
    case DriverAnnouncementReadState::read:
        return OfficePalette::slate;
    case DriverAnnouncementReadState::acknowledged:
        return OfficePalette::green;
    case DriverAnnouncementReadState::expired:
        return OfficePalette::red;
    case DriverAnnouncementReadState::unread:
        break;
    }
    return OfficePalette::brandBlue;
}

void announcementSeverityIcon(std::optional<AnnouncementSeverity> severity, QString *icon,
                              QColor *color)
{
    switch (severity.value_or(AnnouncementSeverity::info)) {
    case AnnouncementSeverity::critical:
        *icon = QStringLiteral("error");
        *color = OfficePalette::red;
        return;
    case AnnouncementSeverity::urgent:
        *icon = QStringLiteral("priority_high");
        *color = OfficePalette::amber;
        return;
    case AnnouncementSeverity::important:
        *icon = QStringLiteral("info");
        *color = OfficePalette::brandBlue;
        return;
    case AnnouncementSeverity::info:
        break;
    }
    *icon = QStringLiteral("campaign");
    *color = OfficePalette::slate;
}

} // namespace

DriverAnnouncementsScreen::DriverAnnouncementsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<AnnouncementService>())
{
    setObjectName(QStringLiteral("driverAnnouncementsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Announcements"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverProfile);
    }));
    m_frame->addTrailing(driverInformationRefreshButton([this] { reload(); }, this));
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);
    QStringList labels;
    for (const AnnouncementFilter filter : kAnnouncementFilters)
        labels.append(AnnouncementTexts::filterLabel(filter));
    m_pills = new DriverFilterPillCard({labels}, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kAnnouncementFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    render();
    reload();
}

DriverAnnouncementsScreen::~DriverAnnouncementsScreen() = default;

void DriverAnnouncementsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver announcements"));
}

QCoro::Task<> DriverAnnouncementsScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverAnnouncementsScreen> self(this);
    std::shared_ptr<AnnouncementService> service = m_service;
    const std::optional<QString> filterValue = AnnouncementTexts::filterValue(m_filter);
    m_loading = true;
    render();
    QList<Announcement> announcements;
    std::optional<QString> failure;
    try {
        announcements = co_await service->listDriverAnnouncements(filterValue);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Unable to load announcements."));
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_announcements = failure ? QList<Announcement>() : announcements;
    render();
    emit loaded();
}

void DriverAnnouncementsScreen::selectFilter(DriverAnnouncementListFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    reload();
}

QCoro::Task<> DriverAnnouncementsScreen::openAnnouncement(QString announcementId)
{
    QPointer<DriverAnnouncementsScreen> self(this);
    const QString location = AppRoutes::driverAnnouncement(announcementId);
    co_await m_router.pushForResult(location);
    if (self)
        reload();
}

void DriverAnnouncementsScreen::render()
{
    const QList<Announcement> shown = m_loading ? QList<Announcement>() : m_announcements;
    m_header->setTexts(m_loading ? QString()
                                 : AnnouncementTexts::overviewHeadline(m_filter, false, shown),
                       AnnouncementTexts::overviewSubtitle(m_filter, m_loading, shown));
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading announcements…"), true));
    } else if (m_failure) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"), *m_failure);
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
    } else if (shown.isEmpty()) {
        auto *empty = new AsyncStateCard(QStringLiteral("campaign"),
                                         AnnouncementTexts::emptyText(m_filter));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        for (const Announcement &announcement : shown) {
            DriverInformationTileContent content;
            announcementSeverityIcon(announcement.severity, &content.icon, &content.iconColor);
            content.title = AnnouncementTexts::tileTitle(announcement);
            content.meta = AnnouncementTexts::announcementMeta(announcement);
            if (AnnouncementTexts::isPendingAcknowledgement(announcement))
                content.note = QStringLiteral("Acknowledgement required");
            const DriverAnnouncementReadState state
                = announcement.driverReadState.value_or(DriverAnnouncementReadState::unread);
            content.badge = driverInformationBadge(AnnouncementTexts::readStateLabel(state),
                                                   announcementReadStateColor(state));
            content.attachment = announcement.hasAttachment;
            content.chevron = true;
            auto *tile = new DriverInformationTile(content, true);
            tile->setObjectName(QStringLiteral("announcementTile"));
            tile->setProperty("announcementId", announcement.id);
            const QString id = announcement.id;
            connect(tile, &DriverInformationTile::clicked, this, [this, id] {
                platform::runDetached(openAnnouncement(id), QStringLiteral("open announcement"));
            });
            layout->addWidget(tile);
        }
    }
    layout->addStretch(1);
}
