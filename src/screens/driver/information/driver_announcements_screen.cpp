/*
 * Shows the driver's announcements as tiles, with a row of filter pills above them. A load asks
 * the service for the list under the chosen filter and stores the answer in the screen; the list
 * page then calls back into the render step, which rebuilds header and tiles from that stored
 * list. Changing the filter starts a new request, because the narrowing is not done here. Opening
 * a tile waits for the pushed route to finish and then loads again, so read states changed there
 * show up.
 */
#include "screens/driver/information/driver_announcements_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_style.h"

namespace {

using AnnouncementFilter = DriverAnnouncementListFilter;
using AnnouncementTexts = DriverAnnouncementsPresentation;

// The position here is the pill's index: a click maps index to filter through this array, while
// selecting a pill passes the enum's number. The order must therefore match the enum's values, or
// the wrong pill lights up.
const AnnouncementFilter kAnnouncementFilters[]
    = {AnnouncementFilter::current, AnnouncementFilter::unread, AnnouncementFilter::ackRequired};

// Unread leaves the switch and takes the blue at the end. Without a default branch, the compiler
// can warn when a new state is added and not handled.
QColor announcementReadStateColor(DriverAnnouncementReadState state)
{
    switch (state) {
    case DriverAnnouncementReadState::read:
        return AppPalette::slate;
    case DriverAnnouncementReadState::acknowledged:
        return AppPalette::green;
    case DriverAnnouncementReadState::expired:
        return AppPalette::red;
    case DriverAnnouncementReadState::unread:
        break;
    }
    return AppPalette::brandBlue;
}

// Writes both outputs on every path, so the caller need not preset them, but neither pointer may
// be null. An announcement without a severity is treated as info and gets the slate "campaign"
// icon.
void announcementSeverityIcon(std::optional<AnnouncementSeverity> severity, QString *icon,
                              QColor *color)
{
    switch (severity.value_or(AnnouncementSeverity::info)) {
    case AnnouncementSeverity::critical:
        *icon = QStringLiteral("error");
        *color = AppPalette::red;
        return;
    case AnnouncementSeverity::urgent:
        *icon = QStringLiteral("priority_high");
        *color = AppPalette::amber;
        return;
    case AnnouncementSeverity::important:
        *icon = QStringLiteral("info");
        *color = AppPalette::brandBlue;
        return;
    case AnnouncementSeverity::info:
        break;
    }
    *icon = QStringLiteral("campaign");
    *color = AppPalette::slate;
}

// Takes the service and filter by value so that the coroutine's own frame holds them: the request
// can then finish even if the screen, and its share of the service, is gone.
QCoro::Task<QList<Announcement>> announcementsOf(std::shared_ptr<AnnouncementService> service,
                                                 std::optional<QString> filterValue)
{
    co_return co_await service->listDriverAnnouncements(filterValue);
}

} // namespace

DriverAnnouncementsScreen::DriverAnnouncementsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<AnnouncementService>())
{
    setObjectName(QStringLiteral("driverAnnouncementsScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("Announcements");
    options.loadingText = QStringLiteral("Loading announcements…");
    options.emptyIcon = QStringLiteral("campaign");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverProfile);
    // The refresh hook starts a load and returns at once; the reload hook below hands back the
    // task, so its caller can wait for the end.
    options.refresh = [this] { reload(); };
    options.reload = [this] { return load(); };
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText([](const std::exception_ptr &failure) {
        return UserFacingError::from(failure, QStringLiteral("Unable to load announcements."));
    });
    connect(m_list, &DriverListPage::loaded, this, &DriverAnnouncementsScreen::loaded);
    QStringList labels;
    for (const AnnouncementFilter filter : kAnnouncementFilters)
        labels.append(AnnouncementTexts::filterLabel(filter));
    m_pills = m_list->addFilters(labels, int(m_filter),
                                 [this](int index) { selectFilter(kAnnouncementFilters[index]); });
    // Both calls need the page built above. Rendering comes first so that the header and state are
    // set up before the first request is started.
    render();
    reload();
}

DriverAnnouncementsScreen::~DriverAnnouncementsScreen() = default;

bool DriverAnnouncementsScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverAnnouncementsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver announcements"));
}

// Not a coroutine itself: it passes on the page's task. The filter is read when this is called, so
// a later change of pill does not alter a request already made.
QCoro::Task<> DriverAnnouncementsScreen::load()
{
    return m_list->load(
        announcementsOf(m_service, AnnouncementTexts::filterValue(m_filter)),
        [this](QList<Announcement> announcements) { m_announcements = std::move(announcements); });
}

void DriverAnnouncementsScreen::selectFilter(DriverAnnouncementListFilter filter)
{
    // Tapping the pill already chosen costs no request; a different one is marked at once, before
    // its answer arrives.
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    reload();
}

// The id is taken by value because the coroutine outlives the click that began it. The screen may
// be destroyed while the other route is up, hence the guarded pointer before reloading.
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
    // While loading or after a failure the stored list may belong to an earlier request, so an
    // empty one stands in for it.
    const bool listed = !m_list->isLoading() && !m_list->failure();
    const QList<Announcement> shown = listed ? m_announcements : QList<Announcement>();
    m_list->header()->setTexts(
        m_list->isLoading() ? QString()
                            : AnnouncementTexts::overviewHeadline(m_filter, false, shown),
        AnnouncementTexts::overviewSubtitle(m_filter, m_list->isLoading(), shown));
    // A null layout means there are no rows to fill in this state, so the work ends here.
    QVBoxLayout *rows = m_list->showState(shown.isEmpty(), AnnouncementTexts::emptyText(m_filter));
    if (!rows)
        return;
    for (const Announcement &announcement : shown) {
        DriverInformationTileContent content;
        announcementSeverityIcon(announcement.severity, &content.icon, &content.iconColor);
        content.title = AnnouncementTexts::tileTitle(announcement);
        content.meta = AnnouncementTexts::announcementMeta(announcement);
        if (AnnouncementTexts::isPendingAcknowledgement(announcement))
            content.note = QStringLiteral("Acknowledgement required");
        // An announcement that carries no read state counts as unread, which gives it the blue
        // badge.
        const DriverAnnouncementReadState state
            = announcement.driverReadState.value_or(DriverAnnouncementReadState::unread);
        content.badge = driverInformationBadge(AnnouncementTexts::readStateLabel(state),
                                               announcementReadStateColor(state));
        content.attachment = announcement.hasAttachment;
        content.chevron = true;
        auto *tile = new DriverInformationTile(content, true);
        tile->setObjectName(QStringLiteral("announcementTile"));
        tile->setProperty("announcementId", announcement.id);
        // The click handler needs its own copy, since the announcement it comes from lives only as
        // long as this call.
        const QString id = announcement.id;
        connect(tile, &DriverInformationTile::clicked, this, [this, id] {
            platform::runDetached(openAnnouncement(id), QStringLiteral("open announcement"));
        });
        rows->addWidget(tile);
    }
}
