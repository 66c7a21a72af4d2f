/*
 * Shows one announcement to the driver, records that it was viewed and lets the driver acknowledge
 * it. DriverDetailPage is given load() and render() as callbacks: load() fetches through
 * viewedAnnouncement() and stores the result in m_detail, and render() draws the cards from it.
 * Acknowledging goes through the page's act(), and a success loads the announcement again so that
 * the cards follow its new state. The network steps are coroutines that hold their own copies of
 * what they need, so they do not reach back into the screen.
 */
#include "screens/driver/information/driver_announcement_detail_screen.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_service.h"
#include "comms/driver_announcements_presentation.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_detail_page.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_style.h"

namespace {

// The text can be selected with the mouse, so the driver can copy from it. The name is a Latin-1
// literal and becomes the label's object name.
QLabel *announcementDetailLabel(QVBoxLayout *layout, const char *name, const QString &text,
                                int size, AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    return label;
}

// Reads the announcement and records that the driver viewed its current version.
QCoro::Task<AnnouncementDetail> viewedAnnouncement(std::shared_ptr<AnnouncementService> service,
                                                   QString announcementId)
{
    // The service and the id are taken by value, so the coroutine keeps them alive across its
    // awaits. A failed read throws from here, before a view is recorded.
    AnnouncementDetail detail = co_await service->getDriverAnnouncement(announcementId);
    const DriverInformationSender sender = driverInformationSender();
    // The view is recorded against the version just read, so the record names the text that is
    // about to be shown.
    const QString versionId = detail.currentVersion.id;
    // The first try is not queued: a second try usually gets through, and only when that one
    // fails too is the view kept for later.
    bool viewRecorded = true;
    // C++ does not allow co_await inside a catch handler, so the failure is carried out in a flag
    // and the second try is made after the block.
    try {
        co_await service->recordView(announcementId, sender.workplaceId, sender.driverId, versionId,
                                     false);
    } catch (...) {
        viewRecorded = false;
    }
    if (!viewRecorded)
        co_await service->recordView(announcementId, sender.workplaceId, sender.driverId, versionId,
                                     true);
    // The state was read before the view was recorded; the driver has it open now.
    if (detail.announcement.driverReadState == DriverAnnouncementReadState::unread)
        detail.announcement.driverReadState = DriverAnnouncementReadState::read;
    co_return detail;
}

// The detail is a copy, so the receipt names the version the driver had open even if the screen's
// m_detail is replaced while the call runs.
QCoro::Task<> acknowledgedAnnouncement(std::shared_ptr<AnnouncementService> service,
                                       AnnouncementDetail detail)
{
    const DriverInformationSender sender = driverInformationSender();
    co_await service->acknowledge(detail.announcement.id, sender.workplaceId, sender.driverId,
                                  detail.currentVersion.id);
}

} // namespace

// This wording is only displayed; the acknowledgement itself sends ids.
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
    // The page is created before anything else runs, because render(), load() and the state
    // queries all go through it.
    m_page = new DriverDetailPage(
        this, QStringLiteral("Announcement"),
        DriverPageFrame::backTo(m_router, AppRoutes::driverAnnouncements),
        [this] { return load(); }, [this] { render(); });
    m_page->setFailureText(
        [](const std::exception_ptr &failure) { return UserFacingError::from(failure); });
    connect(m_page, &DriverDetailPage::loaded, this, &DriverAnnouncementDetailScreen::loaded);
    // Draws the state without a detail first, then starts the first load.
    render();
    reload();
}

DriverAnnouncementDetailScreen::~DriverAnnouncementDetailScreen() = default;

bool DriverAnnouncementDetailScreen::isLoading() const
{
    return m_page->isLoading();
}

bool DriverAnnouncementDetailScreen::isBusy() const
{
    return m_page->isBusy();
}

// Starts the load without waiting for it, for callers that are not coroutines.
void DriverAnnouncementDetailScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver announcement"));
}

// Not a coroutine itself: it hands the page the running fetch and a callback that replaces
// m_detail as a whole, and returns the page's task.
QCoro::Task<> DriverAnnouncementDetailScreen::load()
{
    return m_page->load(viewedAnnouncement(m_service, m_announcementId),
                        [this](AnnouncementDetail detail) { m_detail = std::move(detail); });
}

QCoro::Task<> DriverAnnouncementDetailScreen::acknowledge()
{
    // Stops a second press while an action runs, and keeps *m_detail below from being read when it
    // is empty.
    if (m_page->isBusy() || !m_detail)
        co_return;
    // The screen may be closed during the await, so members are touched afterwards only if this
    // pointer is still set.
    QPointer<DriverAnnouncementDetailScreen> self(this);
    const std::optional<bool> done
        = co_await m_page->act(acknowledgedAnnouncement(m_service, *m_detail),
                               QStringLiteral("Could not acknowledge this announcement."));
    // An empty result ends here without the signal. With false the signal is emitted but nothing
    // is reloaded; with true both happen.
    if (!self || !done)
        co_return;
    // After a failure the receipt is queued when the driver and workplace are known; the driver
    // still learns that it did not reach the office yet.
    if (*done)
        reload();
    // reload() runs detached, so the signal does not wait for the fresh announcement to arrive.
    emit acknowledgeFinished();
}

void DriverAnnouncementDetailScreen::render()
{
    // No layout means there are no cards to draw now. The code below relies on getting none while
    // m_detail is empty, since it dereferences it straight away.
    QVBoxLayout *layout
        = m_page->showState(m_detail.has_value(), QStringLiteral("Something went wrong."));
    if (!layout)
        return;
    const AnnouncementDetail &detail = *m_detail;
    const AnnouncementSeverity severity = detail.currentVersion.severity;
    // Only the two highest-priority cases drawn here get this card; an announcement of another
    // severity starts with its title card. Critical has the "error" icon and urgent
    // "priority_high", both in red.
    if (severity == AnnouncementSeverity::critical || severity == AnnouncementSeverity::urgent) {
        QBoxLayout *row
            = DriverDetailPage::addRowSection(layout, QStringLiteral("severityCard"), true);
        row->addWidget(MaterialIcons::label(severity == AnnouncementSeverity::critical
                                                ? QStringLiteral("error")
                                                : QStringLiteral("priority_high"),
                                            24, AppPalette::red));
        QLabel *label = OfficeFonts::wrappedLabel(
            DriverAnnouncementsPresentation::severityLabel(severity) + QStringLiteral(" notice"),
            15, AppWeight::bold, AppPalette::red);
        label->setObjectName(QStringLiteral("severityLabel"));
        row->addWidget(label, 1);
    }
    {
        QVBoxLayout *lines
            = DriverDetailPage::addSection(layout, QStringLiteral("announcementCard"), 8);
        announcementDetailLabel(lines, "titleLabel", detail.currentVersion.title, AppType::title,
                                AppWeight::bold, AppPalette::ink);
        announcementDetailLabel(lines, "metaLabel",
                                DriverAnnouncementsPresentation::detailMeta(detail.announcement),
                                AppType::label, AppWeight::regular, AppPalette::slate);
        announcementDetailLabel(lines, "bodyLabel", detail.currentVersion.body, 15,
                                AppWeight::regular, AppPalette::ink);
    }
    // An announcement without an attachment gets no card. The stretch of 1 below gives the file
    // name the width left beside the icon.
    if (detail.attachment) {
        QBoxLayout *row
            = DriverDetailPage::addRowSection(layout, QStringLiteral("attachmentCard"), false);
        row->addWidget(
            MaterialIcons::label(QStringLiteral("attach_file"), 22, AppPalette::brandBlue));
        auto *lines = new QVBoxLayout;
        announcementDetailLabel(lines, "attachmentNameLabel", detail.attachment->originalFilename,
                                15, AppWeight::bold, AppPalette::ink);
        announcementDetailLabel(lines, "attachmentSubtitleLabel",
                                QStringLiteral("Attachment available"), AppType::label,
                                AppWeight::regular, AppPalette::slate);
        row->addLayout(lines, 1);
    }
    // Decided from the loaded announcement on each drawing, so whether the card is still there
    // after an acknowledgement depends on the state that the reload brings.
    if (DriverAnnouncementsPresentation::isPendingAcknowledgement(detail.announcement)) {
        QVBoxLayout *lines
            = DriverDetailPage::addSection(layout, QStringLiteral("acknowledgeCard"), 12);
        announcementDetailLabel(lines, "confirmationLabel", confirmationWording, 15,
                                AppWeight::semiBold, AppPalette::ink);
        // isBusy() is read once, while the button is built, so a change shows only when render()
        // builds it again. acknowledge() therefore checks the flag itself as well.
        auto *button = new DriverPremiumCtaButton(
            QStringLiteral("I acknowledge"),
            [this] {
                // A press handler cannot await, so the acknowledgement runs detached and reports
                // its end through acknowledgeFinished.
                platform::runDetached(acknowledge(), QStringLiteral("acknowledge announcement"));
            },
            true, m_page->isBusy(), QStringLiteral("Saving…"), QStringLiteral("check_circle"));
        button->setObjectName(QStringLiteral("acknowledgeButton"));
        lines->addWidget(button);
    }
}
