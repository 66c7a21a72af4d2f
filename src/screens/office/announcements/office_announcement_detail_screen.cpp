/*
 * Shows one announcement from two independent requests, its details and its recipient statuses,
 * and lets the office publish or archive it. _reload() takes a new ticket, clears the old results
 * and starts both loads; each load checks its ticket, stores its result in the members and calls
 * render(). render() rebuilds the content from those members, so state has to be set before it is
 * called. A button goes through run() to act(), which sets m_busy, sends the request, then either
 * reloads everything or shows the failure above the details.
 */
#include "screens/office/announcements/office_announcement_detail_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "backend/user_facing_error.h"
#include "comms/announcement_presentation.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

// Stacks the rows with zero spacing under a holder that becomes their parent; an empty list gives
// an empty holder.
QWidget *detailRowsOf(const QList<QWidget *> &rows)
{
    auto *holder = new QWidget;
    auto *column = OfficeLayouts::column(holder, 0);
    for (QWidget *row : rows)
        column->addWidget(row);
    return holder;
}

// A line of a list section: the main text taking the free width and a small grey text at the
// right, or under it when the side text goes under; a rule under it with the divider flag.
// Compact rows are a little taller.
QWidget *detailListRow(const char *objectName, const QString &main, const QString &side,
                       bool divider, bool compact, bool sideUnder = false)
{
    auto *row = new QWidget;
    row->setObjectName(QString::fromLatin1(objectName));
    auto *column = OfficeLayouts::column(row, 0);
    auto *line = new QBoxLayout(sideUnder ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    line->setContentsMargins(16, compact ? 12 : 10, 16, compact ? 12 : 10);
    line->setSpacing(sideUnder ? 2 : 12);
    auto *mainText = new QLabel(main);
    mainText->setObjectName(QStringLiteral("rowMainLabel"));
    mainText->setWordWrap(true);
    officeCommsStyleText(mainText, AppType::body, AppWeight::semiBold, AppPalette::ink);
    auto *sideText = new QLabel(side);
    sideText->setObjectName(QStringLiteral("rowSideLabel"));
    officeCommsStyleText(sideText, AppType::caption, AppWeight::regular, AppPalette::slate);
    // Side by side, stretch 1 leaves the main text the width the side text does not need, and a
    // longer text wraps there. Stacked, a stretch would act on the height, so it is 0.
    line->addWidget(mainText, sideUnder ? 0 : 1);
    line->addWidget(sideText, 0,
                    sideUnder ? Qt::Alignment(Qt::AlignLeft) : Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(line);
    if (divider)
        column->addWidget(officeCommsDivider());
    return row;
}

QProgressBar *detailThinProgress()
{
    auto *progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("recipientsProgress"));
    // A minimum and maximum of 0 turn QProgressBar into a busy indicator, as there is no step
    // count to show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedHeight(4);
    return progress;
}

} // namespace

OfficeAnnouncementDetailScreen::OfficeAnnouncementDetailScreen(const QString &announcementId,
                                                               platform::Router *router,
                                                               QWidget *parent)
    : OfficeAnnouncementPage(router, parent)
    , m_announcementId(announcementId)
{
    setObjectName(QStringLiteral("officeAnnouncementDetailScreen"));
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WindowShortcut);
    connect(reload, &QShortcut::activated, this, [this] {
        if (!m_busy)
            _reload();
    });
    _reload();
}

OfficeAnnouncementDetailScreen::~OfficeAnnouncementDetailScreen() = default;

// Discards what is shown and requests both parts again. The ticket is taken first, which makes
// earlier ones stale: after two quick F5 presses the answers to the first pair of requests are
// dropped and those to the second pair are kept.
void OfficeAnnouncementDetailScreen::_reload()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_detailPending = true;
    m_detailFailure.clear();
    m_detail.reset();
    m_recipients.reset();
    render();
    platform::runDetached(loadDetail(ticket), QStringLiteral("announcement detail"));
    platform::runDetached(loadRecipients(ticket), QStringLiteral("announcement recipients"));
}

// Collects the outcome in locals and moves it to the members only after the ticket check. A
// success leaves the failure text empty; a failure leaves the details without a value.
QCoro::Task<> OfficeAnnouncementDetailScreen::loadDetail(platform::Generation::Ticket ticket)
{
    std::optional<AnnouncementDetail> detail;
    QString failure;
    try {
        detail = co_await service().getOfficeAnnouncement(m_announcementId);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // A newer _reload() has already cleared the members and sent its own request; writing here
    // would end its loading state with an older answer.
    if (!ticket.isCurrent())
        co_return;
    m_detailPending = false;
    m_detail = detail;
    m_detailFailure = failure;
    render();
}

// Runs beside loadDetail() and may finish first. The rows then wait in m_recipients while render()
// keeps the loading card, and appear once the details arrive.
QCoro::Task<> OfficeAnnouncementDetailScreen::loadRecipients(platform::Generation::Ticket ticket)
{
    std::optional<QList<AnnouncementRecipientStatusRow>> rows;
    try {
        rows = co_await service().listRecipientStatus(m_announcementId);
    } catch (const std::exception &) {
        // The section keeps its progress bar; the page's own failures show on their own.
    }
    // A failed load leaves rows without a value and ends here, so m_recipients stays unset. An
    // empty list is a value and passes, which lets recipientContent() tell "no recipients" from
    // "not arrived".
    if (!ticket.isCurrent() || !rows)
        co_return;
    m_recipients = rows;
    render();
}

// QCoro tasks start eagerly, so act() sets m_busy before this call returns. A second click during
// the request therefore stops at the check and sends nothing.
void OfficeAnnouncementDetailScreen::run(Action action)
{
    if (m_busy)
        return;
    platform::runDetached(act(action), QStringLiteral("announcement action"));
}

QCoro::Task<> OfficeAnnouncementDetailScreen::act(Action action)
{
    m_busy = true;
    m_error.clear();
    render();
    // Held in the coroutine's frame rather than in the page, so it can still be read after the
    // wait if the page was destroyed meanwhile. The outcome is kept in locals for the same reason,
    // and members are used again only after the check of this pointer.
    QPointer<OfficeAnnouncementDetailScreen> alive(this);
    bool done = false;
    QString failure;
    try {
        if (action == Action::publish)
            co_await service().publishAnnouncement(m_announcementId);
        else
            co_await service().archiveAnnouncement(m_announcementId);
        done = true;
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!alive)
        co_return;
    // Cleared before either branch goes on, because loadedContent() enables the buttons by this
    // flag.
    m_busy = false;
    if (done) {
        _reload();
        co_return;
    }
    m_error = failure;
    render();
}

// The pending test has to come first: during a load m_detail is empty as well, and the second test
// alone would show an error card with no text.
void OfficeAnnouncementDetailScreen::render()
{
    if (m_detailPending) {
        setContent(new AsyncStateCard(QStringLiteral("hourglass_empty"), QStringLiteral("Loading…"),
                                      true));
        return;
    }
    if (!m_detail) {
        setContent(new AsyncStateCard(QStringLiteral("error_outline"), m_detailFailure));
        return;
    }
    setContent(loadedContent(*m_detail));
}

// Builds a new widget tree from the details, m_busy, m_error and m_recipients. Nothing in it is
// updated in place, so a change to one of these shows only after another render().
QWidget *OfficeAnnouncementDetailScreen::loadedContent(const AnnouncementDetail &detail)
{
    const Announcement &announcement = detail.announcement;
    const QString category = AnnouncementPresentation::categoryNameOf(announcement.categoryName);
    const QString severity
        = AnnouncementPresentation::severityLook(detail.currentVersion.severity).label;
    const QString status = AnnouncementPresentation::statusLook(announcement.status).label;

    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("announcementDetailContent"));
    auto *column = OfficeLayouts::column(page, 0);

    OfficePageHeader::Options header;
    header.variant = OfficePageHeader::Variant::wideOnWorkspace;
    header.title = detail.currentVersion.title;
    header.subtitle = category + QStringLiteral(" · ") + severity + QStringLiteral(" · ") + status;
    header.actions = {new AnnouncementStatusChip(announcement.status)};
    header.compact = !wideLayout();
    column->addWidget(new OfficePageHeader(std::move(header), this));
    // Computed afresh rather than read from header, which has just been moved from.
    const bool compact = !wideLayout();
    column->addSpacing(compact ? 12 : 16);

    // Filled by a failed publish or archive, which leaves the details on screen; a failed load of
    // the details takes the whole page instead.
    if (!m_error.isEmpty()) {
        auto *error = new QLabel(m_error);
        error->setObjectName(QStringLiteral("errorLabel"));
        error->setWordWrap(true);
        officeCommsStyleText(error, AppType::body, AppWeight::regular, AppPalette::red);
        column->addWidget(error);
        column->addSpacing(compact ? 8 : 12);
    }

    auto *bodyText = new QLabel(detail.currentVersion.body);
    bodyText->setObjectName(QStringLiteral("bodyLabel"));
    bodyText->setWordWrap(true);
    bodyText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    officeCommsStyleText(bodyText, AppType::body, AppWeight::regular, AppPalette::ink);
    auto *body = new OfficeHubSurfaceCard(bodyText);

    const QList<QWidget *> facts{
        new OfficeCommsFactRow(QStringLiteral("Category"), category, true, compact),
        new OfficeCommsFactRow(QStringLiteral("Severity"), severity, true, compact),
        new OfficeCommsFactRow(QStringLiteral("Status"), status, true, compact),
        new OfficeCommsFactRow(
            QStringLiteral("Audience"),
            AnnouncementPresentation::audienceLabel(detail.recipientScope.scopeType), false,
            compact),
    };
    auto *audience = new OfficeCommsSection(QStringLiteral("Audience"), detailRowsOf(facts));

    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("announcementActions"));
    auto *flow = new FlowLayout(actions, 8, 8);
    // The announcement decides which buttons exist, m_busy only whether they can be pressed. With
    // neither offered the row stays empty.
    const AnnouncementPresentation::Actions offered
        = AnnouncementPresentation::actionsFor(announcement);
    if (offered.publish) {
        QPushButton *publish = officeAnnouncementButton(QStringLiteral("Publish now"),
                                                        QStringLiteral("publishButton"));
        publish->setEnabled(!m_busy);
        connect(publish, &QPushButton::clicked, this, [this] { run(Action::publish); });
        flow->addWidget(publish);
    }
    if (offered.archive) {
        QPushButton *archive = officeAnnouncementButton(
            QStringLiteral("Archive"), QStringLiteral("archiveButton"), "outlined");
        archive->setEnabled(!m_busy);
        connect(archive, &QPushButton::clicked, this, [this] { run(Action::archive); });
        flow->addWidget(archive);
    }

    // Text and buttons share the width with the audience card at 3 to 2: 1000 pixels, the gap
    // aside, split into about 600 and 400. Top alignment keeps the shorter side from stretching to
    // the taller one. The narrow layout stacks the same widgets with the audience between text and
    // buttons.
    if (wideLayout()) {
        auto *left = new QWidget;
        auto *leftColumn = OfficeLayouts::column(left, 12);
        leftColumn->addWidget(body);
        leftColumn->addWidget(actions);
        leftColumn->addStretch(1);
        auto *columns = new QHBoxLayout;
        columns->setSpacing(AppSpacing::md);
        columns->addWidget(left, 3, Qt::AlignTop);
        columns->addWidget(audience, 2, Qt::AlignTop);
        column->addLayout(columns);
    } else {
        column->addWidget(body);
        column->addSpacing(AppSpacing::md);
        column->addWidget(audience);
        column->addSpacing(AppSpacing::md);
        column->addWidget(actions);
    }

    QList<QWidget *> versions;
    for (qsizetype i = 0; i < detail.versions.size(); ++i) {
        const AnnouncementVersion &version = detail.versions.at(i);
        // Rules stand between rows only: of three versions, indexes 0 and 1 get one and index 2
        // does not.
        versions.append(detailListRow("versionRow", AnnouncementPresentation::versionLine(version),
                                      AnnouncementPresentation::versionMark(version),
                                      i + 1 < detail.versions.size(), !wideLayout()));
    }
    column->addSpacing(AppSpacing::lg);
    auto *history
        = new OfficeCommsSection(QStringLiteral("Version history"), detailRowsOf(versions));
    history->setObjectName(QStringLiteral("versionHistorySection"));
    column->addWidget(history);

    column->addSpacing(AppSpacing::md);
    auto *recipients
        = new OfficeCommsSection(QStringLiteral("Recipient status"), recipientContent());
    recipients->setObjectName(QStringLiteral("recipientStatusSection"));
    column->addWidget(recipients);
    column->addStretch(1);
    return page;
}

// Tells three states apart: no value gives the busy bar, an empty list a sentence, anything else
// one row per recipient. The missing value must be ruled out before the list is read.
QWidget *OfficeAnnouncementDetailScreen::recipientContent()
{
    if (!m_recipients) {
        auto *holder = new QWidget;
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(AppSpacing::lg, AppSpacing::lg, AppSpacing::lg, AppSpacing::lg);
        layout->addWidget(detailThinProgress());
        return holder;
    }
    if (m_recipients->isEmpty()) {
        auto *text = new QLabel(QStringLiteral("No recipients resolved yet."));
        text->setObjectName(QStringLiteral("noRecipientsLabel"));
        text->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
        officeCommsStyleText(text, AppType::body, AppWeight::regular, AppPalette::slate);
        return text;
    }
    QList<QWidget *> rows;
    for (qsizetype i = 0; i < m_recipients->size(); ++i) {
        const AnnouncementRecipientStatusRow &row = m_recipients->at(i);
        // Both closing flags are the negated wide layout: on a narrow page a row gets 12 instead
        // of 10 pixels above and below, and its status line moves under the name.
        rows.append(detailListRow("recipientRow", row.driverName,
                                  AnnouncementPresentation::recipientStatusLine(row),
                                  i + 1 < m_recipients->size(), !wideLayout(), !wideLayout()));
    }
    return detailRowsOf(rows);
}
