#include "screens/driver/records/driver_history_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "checks/check_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_history_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

const DriverHistoryFilter kHistoryFilters[]
    = {DriverHistoryFilter::all, DriverHistoryFilter::defects, DriverHistoryFilter::myChecks};

} // namespace

DriverHistoryScreen::DriverHistoryScreen(platform::Router &router, const QString &filterQuery,
                                         QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverHistoryScreen"));
    if (const std::optional<DriverHistoryFilter> chosen
        = DriverHistoryFilters::fromQueryValue(filterQuery))
        m_filter = *chosen;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Plimsorra history"));
    outer->addWidget(m_frame);
    if (m_router.canPop())
        m_frame->setLeading(new DriverHubLeadingAction([this] { m_router.pop(); }));
    m_frame->addTrailing(driverInformationRefreshButton([this] { reload(); }, this));
    m_frame->setReload([this]() -> QCoro::Task<> { return runLoad(); });
    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);

    auto *searchRow = new QWidget;
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(
        MaterialIcons::label(QStringLiteral("search"), 22, OfficePalette::slate));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchEdit"));
    m_search->setAccessibleName(QStringLiteral("Search vehicle"));
    m_search->setPlaceholderText(QStringLiteral("Search vehicle…"));
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; "
                                           "font-size: 15px; }"));
    searchLayout->addWidget(m_search, 1);
    m_clear = new QToolButton;
    m_clear->setObjectName(QStringLiteral("clearSearchButton"));
    m_clear->setToolTip(QStringLiteral("Clear search"));
    m_clear->setAccessibleName(QStringLiteral("Clear search"));
    m_clear->setIcon(MaterialIcons::icon(QStringLiteral("clear"), 20, OfficePalette::slate));
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchLayout->addWidget(m_clear);
    connect(m_search, &QLineEdit::textChanged, this, &DriverHistoryScreen::render);
    m_frame->content()->addWidget(new DriverHomeSurfaceCard(searchRow, QMargins(14, 6, 8, 6)));

    QStringList labels;
    for (const DriverHistoryFilter filter : kHistoryFilters)
        labels.append(DriverHistoryFilters::filterLabel(filter));
    m_pills = new DriverFilterPillCard({labels}, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kHistoryFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    render();
    reload();
}

DriverHistoryScreen::~DriverHistoryScreen() = default;

void DriverHistoryScreen::returnTo(platform::Router &router)
{
    const QList<platform::Router::Entry> &stack = router.stack();
    if (stack.size() >= 2
        && QUrl(stack.at(stack.size() - 2).location).path() == AppRoutes::driverHistory) {
        router.pop();
        return;
    }
    router.replace(AppRoutes::driverHistory);
}

void DriverHistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each arrival at the page may carry its own filter.
    const QUrl location(m_router.currentLocation());
    if (location.path() != AppRoutes::driverHistory)
        return;
    const QString value
        = QUrlQuery(location).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
    if (const std::optional<DriverHistoryFilter> chosen
        = DriverHistoryFilters::fromQueryValue(value))
        selectFilter(*chosen);
}

void DriverHistoryScreen::reload()
{
    platform::runDetached(runLoad(), QStringLiteral("driver history"));
}

QCoro::Task<> DriverHistoryScreen::runLoad()
{
    QPointer<DriverHistoryScreen> self(this);
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    std::optional<CompanyClock> clock;
    QList<WalkaroundCheck> checks;
    bool failed = false;
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        clock = CompanyClock::forTimezone(company.timezone);
        CheckService service;
        checks = co_await service.getCompanyWalkaroundHistory();
    } catch (...) {
        failed = true;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    if (clock)
        m_clock = *clock;
    m_checks = failed ? QList<WalkaroundCheck>() : checks;
    render();
    emit loaded();
}

void DriverHistoryScreen::selectFilter(DriverHistoryFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

void DriverHistoryScreen::render()
{
    const QString search = m_search->text();
    const bool searching = !search.trimmed().isEmpty();
    m_clear->setVisible(searching);
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    const QList<WalkaroundCheck> visible = m_loading
        ? QList<WalkaroundCheck>()
        : DriverHistoryFilters::apply(
            m_checks, user ? std::optional<QString>(user->id) : std::nullopt, m_filter, search);
    m_header->setTexts(
        m_loading ? QString() : DriverHistoryFilters::overviewHeadline(m_filter, false, visible),
        DriverHistoryFilters::overviewSubtitle(m_filter, searching, m_loading, visible));
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_failed && !m_loading) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load walkaround history."));
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
        auto *retry = new QPushButton(
            MaterialIcons::icon(QStringLiteral("refresh"), 18, OfficePalette::brandBlue),
            QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, &DriverHistoryScreen::reload);
        layout->addWidget(retry, 0, Qt::AlignRight);
    } else if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading walkarounds…"), true));
    } else if (visible.isEmpty()) {
        auto *empty
            = new AsyncStateCard(QStringLiteral("assignment"),
                                 searching ? QStringLiteral("No walkarounds match your search.")
                                           : DriverHistoryFilters::emptyText(m_filter));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        for (const WalkaroundCheck &check : visible) {
            const QString checkId = check.id;
            const QString vehicleId = check.vehicle.id;
            const QString registration = check.vehicle.registration;
            layout->addWidget(new DriverHistoryCard(
                check, m_clock, [this, checkId] { m_router.go(AppRoutes::driverCheck(checkId)); },
                [this, vehicleId, registration] {
                    m_router.push(AppRoutes::driverVehicleHistoryFor(vehicleId, registration));
                }));
        }
    }
    layout->addStretch(1);
}
