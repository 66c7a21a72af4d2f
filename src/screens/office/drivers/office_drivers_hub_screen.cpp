/*
 * Builds two pages of the drivers area. The hub page is plain composition: it places the hours
 * download, the embedded driver directory and the shortcuts in one scaffold and does no loading
 * itself. The availability page loads offers and swaps one body widget through showBody() for
 * loading, failure, empty and list. Each refresh() takes a new ticket, and a load whose ticket is
 * no longer current leaves the page alone, so a slow earlier answer cannot replace a later one.
 */
#include "screens/office/drivers/office_drivers_hub_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "availability/work_availability_presentation.h"
#include "availability/work_availability_service.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_reports/office_weekly_hours_download_card.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

// Failed availability loads are logged under this category, so they can be filtered by its name.
Q_LOGGING_CATEGORY(lcOfficeWorkAvailability, "plimsorra.office.work_availability")

OfficeDriversHubScreen::OfficeDriversHubScreen(QWidget *parent)
    : OfficeDriversHubScreen(OfficeDriversScreen::Options{}, parent)
{ }

// Embedded mode is forced here whatever the caller passed. In that mode the directory leaves out
// its overview row and its own scaffold, starts on the active accounts and puts its refresh and
// invite buttons in the toolbar. The other options pass through unchanged.
OfficeDriversHubScreen::OfficeDriversHubScreen(OfficeDriversScreen::Options directory,
                                               QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriversHubScreen"));
    QList<QWidget *> children;
    children.append(new OfficeWeeklyHoursDownloadCard);
    directory.embedded = true;
    m_directory = new OfficeDriversScreen(std::move(directory), nullptr);
    children.append(m_directory);

    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("driverShortcutStrip"));
    auto *stripColumn = new QVBoxLayout(strip);
    stripColumn->setContentsMargins(0, AppSpacing::sm, 0, 0);
    stripColumn->setSpacing(AppSpacing::md);
    auto *heading = new QLabel(QStringLiteral("Shortcuts"));
    heading->setObjectName(QStringLiteral("shortcutsHeading"));
    OfficeFonts::apply(heading, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    stripColumn->addWidget(heading);
    stripColumn->addWidget(new OfficeHubDesktopShortcutStrip(shortcuts()));
    children.append(strip);

    OfficeScaffold::Options scaffold;
    scaffold.children = std::move(children);
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
}

OfficeDriversHubScreen::~OfficeDriversHubScreen() = default;

// Each entry gives title, description, route and icon name, in that order. Three of the routes are
// written out as literals instead of AppRoutes constants, so a change to one of those paths has to
// be made here as well.
QList<OfficeHubEntry> OfficeDriversHubScreen::shortcuts()
{
    return {
        {QStringLiteral("Driver compliance"), QStringLiteral("Licences, training and evidence."),
         AppRoutes::officeDriverCompliance, QStringLiteral("verified_user")},
        {QStringLiteral("Driver documents"), QStringLiteral("Assigned company documents."),
         QStringLiteral("/office/documents"), QStringLiteral("description")},
        {QStringLiteral("Driver notes"), QStringLiteral("Office notes and follow-ups."),
         AppRoutes::officeDriverNotes, QStringLiteral("sticky_note_2")},
        {QStringLiteral("Driver availability"),
         QStringLiteral("Leave, sickness and rota conflicts."), AppRoutes::officeDriverAvailability,
         QStringLiteral("event_available")},
        {QStringLiteral("Zero-hours availability"),
         QStringLiteral("When zero-hours drivers can work."),
         QStringLiteral("/office/work-availability"), QStringLiteral("handshake")},
        {QStringLiteral("Incidents"), QStringLiteral("Driver and operational incident history."),
         QStringLiteral("/office/incidents"), QStringLiteral("report")},
    };
}

namespace {

// The status is tested before the kind, in the same way as in workAvailabilityOfferLabel(), so
// colour and text agree. An unavailable offer that is no longer submitted is slate and reads
// "Withdrawn", not amber.
QColor workAvailabilityOfferColor(const WorkAvailabilityOffer &offer)
{
    if (offer.status != WorkAvailabilityOfferStatus::submitted)
        return AppPalette::slate;
    return offer.kind == WorkAvailabilityKind::unavailable ? AppPalette::amber : AppPalette::green;
}

// Any status other than submitted reads "Withdrawn"; a status added later would fall under that
// word too until it is handled here.
QString workAvailabilityOfferLabel(const WorkAvailabilityOffer &offer)
{
    if (offer.status != WorkAvailabilityOfferStatus::submitted)
        return QStringLiteral("Withdrawn");
    return workAvailabilityOfferDisplayLabel(offer);
}

// Builds one row as a column: the line with icon, texts and status, then the optional divider. The
// texts take the stretch, which keeps the status label at the right edge.
QWidget *workAvailabilityOfferRow(const WorkAvailabilityOffer &offer, bool divider)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("offerRow"));
    auto *column = OfficeLayouts::column(row, 0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    line->setSpacing(AppSpacing::md);
    line->addWidget(MaterialIcons::label(QStringLiteral("person"), 22, AppPalette::slate), 0,
                    Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    // A missing name and one made only of spaces both end up empty after trimming and are shown as
    // "Driver".
    const QString name = offer.driverName.value_or(QString()).trimmed();
    auto *title = new QLabel(name.isEmpty() ? QStringLiteral("Driver") : name);
    title->setObjectName(QStringLiteral("offerDriverLabel"));
    OfficeFonts::apply(title, AppType::body, AppWeight::semiBold, AppPalette::ink);
    texts->addWidget(title);
    auto *range = new QLabel(WorkAvailabilityPresentation::rangeLabel(offer));
    range->setObjectName(QStringLiteral("offerRangeLabel"));
    OfficeFonts::apply(range, AppType::label, AppWeight::regular, AppPalette::slate);
    texts->addWidget(range);
    const QString notes = offer.notes.value_or(QString());
    if (!notes.isEmpty()) {
        QLabel *noteLabel
            = OfficeFonts::wrappedLabel(notes, AppType::label, AppWeight::regular, AppPalette::ink);
        noteLabel->setObjectName(QStringLiteral("offerNotesLabel"));
        texts->addWidget(noteLabel);
    }
    line->addLayout(texts, 1);
    auto *label = new QLabel(workAvailabilityOfferLabel(offer));
    label->setObjectName(QStringLiteral("offerStatusLabel"));
    OfficeFonts::apply(label, AppType::label, AppWeight::bold, workAvailabilityOfferColor(offer));
    line->addWidget(label, 0, Qt::AlignVCenter);
    column->addLayout(line);
    if (divider) {
        auto *rule = new QFrame;
        rule->setObjectName(QStringLiteral("offerDivider"));
        rule->setFixedHeight(1);
        rule->setStyleSheet(
            QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
        column->addWidget(rule);
    }
    return row;
}

} // namespace

// The holder and its layout have to exist before refresh() at the end, because refresh() shows the
// loading card at once and showBody() adds it to that layout.
OfficeWorkAvailabilityScreen::OfficeWorkAvailabilityScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeWorkAvailabilityScreen"));
    auto *reload = new QToolButton;
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 20, AppPalette::brandBlue));
    reload->setToolTip(QStringLiteral("Refresh"));
    reload->setAccessibleName(QStringLiteral("Refresh"));
    reload->setAutoRaise(true);
    connect(reload, &QToolButton::clicked, this, &OfficeWorkAvailabilityScreen::refresh);
    m_bodyHolder = new QWidget;
    OfficeLayouts::column(m_bodyHolder);
    OfficeScaffold::Options scaffold;
    scaffold.title = QStringLiteral("Zero-hours availability");
    scaffold.subtitle = QStringLiteral("Available and unavailable dates from zero-hours drivers.");
    scaffold.actions = {reload};
    scaffold.children = {m_bodyHolder};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { refresh(); });
    refresh();
}

OfficeWorkAvailabilityScreen::~OfficeWorkAvailabilityScreen() = default;

// The loading card replaces whatever was shown, including an earlier list or error. Pressing
// refresh twice starts two loads, of which only the one with the current ticket may show its
// result.
void OfficeWorkAvailabilityScreen::refresh()
{
    showBody(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading availability\u2026"), true));
    platform::runDetached(load(m_loads.next()), QStringLiteral("work availability load"));
}

// Ends in one of three bodies: the error text, the empty card or the list of offers. The failure
// is kept in a variable and not handled in the catch block, so the check for a closed page or an
// outdated ticket comes first; a superseded load is then neither logged nor shown.
QCoro::Task<> OfficeWorkAvailabilityScreen::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeWorkAvailabilityScreen> self(this);
    if (!m_service)
        m_service = std::make_unique<WorkAvailabilityService>();
    QList<WorkAvailabilityOffer> offers;
    std::exception_ptr failure;
    try {
        offers = co_await m_service->listOffers(platform::Clock::nowUtc());
    } catch (...) {
        failure = std::current_exception();
    }
    // The pointer is tested first, since the page may have been destroyed during the wait and
    // nothing of it may be used in that case.
    if (!self || !ticket.isCurrent())
        co_return;
    if (failure) {
        qCWarning(lcOfficeWorkAvailability).noquote()
            << "Offers not loaded:" << platform::logSummaryOf(failure);
        // The failure as it describes itself, not the mapped sentence.
        showBody(
            new AsyncStateCard(QStringLiteral("error_outline"), platform::textFormOf(failure)));
        co_return;
    }
    if (offers.isEmpty()) {
        showBody(new AsyncStateCard(
            QStringLiteral("event_busy"),
            QStringLiteral("No upcoming available or unavailable dates from zero-hours drivers.")));
        co_return;
    }
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    column->setSpacing(0);
    // The divider flag is false for the last offer: of three rows, the first two have a line under
    // them.
    for (int i = 0; i < offers.size(); ++i)
        column->addWidget(workAvailabilityOfferRow(offers[i], i + 1 < offers.size()));
    auto *card = new SurfaceCard(rows, QMargins(0, 0, 0, 0), 16);
    card->setObjectName(QStringLiteral("offersCard"));
    showBody(card);
}

// Replaces the body and keeps m_body pointing at the one on show, so the next call retires the
// right widget. stateShown is sent for the loading card as well, so a listener waiting for the
// result has to expect more than one signal per refresh.
void OfficeWorkAvailabilityScreen::showBody(QWidget *body)
{
    platform::ui::retireWidget(m_body);
    m_body = body;
    m_bodyHolder->layout()->addWidget(body);
    body->show();
    Q_EMIT stateShown();
}
