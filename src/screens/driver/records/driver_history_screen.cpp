/*
 * Shows a driver the company's walkaround checks and narrows them on the device by filter and
 * search text. A load reads the company's clock and checks together into m_clock and m_checks;
 * typing, picking a segment or arriving with another filter in the route changes just the view,
 * which render() rebuilds from what was loaded. Cards lead on through the router, by replace for a
 * check and by push for a vehicle's history, and returnTo() copes with both stacks.
 */
#include "screens/driver/records/driver_history_screen.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "checks/check_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "widgets/driver_history_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// The order must match the enum's numeric values: a segment's index picks its filter from this
// array, while int(filter) picks the segment for a filter.
const DriverHistoryFilter kHistoryFilters[]
    = {DriverHistoryFilter::all, DriverHistoryFilter::defects, DriverHistoryFilter::myChecks};

struct DriverHistoryRead
{
    CompanyClock clock = CompanyClock::forTimezone();
    QList<WalkaroundCheck> checks;
};

// Gathers both answers before handing back either, so the callback in runLoad() swaps clock and
// checks in together. It works on its own locals and touches no member of the screen while it
// waits.
QCoro::Task<DriverHistoryRead> companyChecksRead()
{
    DriverHistoryRead read;
    read.clock = co_await DriverHistoryScreen::companyClock();
    CheckService service;
    read.checks = co_await service.getCompanyWalkaroundHistory();
    co_return read;
}

} // namespace

// The filter is settled before the segmented control is built, because the control takes its
// starting index from it. A query value that names no filter leaves the default, all.
DriverHistoryScreen::DriverHistoryScreen(platform::Router &router, const QString &filterQuery,
                                         QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverHistoryScreen"));
    if (const std::optional<DriverHistoryFilter> chosen
        = DriverHistoryFilters::fromQueryValue(filterQuery))
        m_filter = *chosen;
    DriverListPage::Options options;
    options.title = QStringLiteral("Plimsorra history");
    options.loadingText = QStringLiteral("Loading walkarounds…");
    options.emptyIcon = QStringLiteral("assignment");
    options.render = [this] { render(); };
    // The history belongs to the Vehicle tab: opened on its own (a check's way back replaced
    // the page it came from), its way back is that tab, never a dead end.
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverVehicle);
    options.refresh = [this] { reload(); };
    options.reload = [this] { return runLoad(); };
    options.retry = Qt::AlignRight;
    options.bottomMargin = 16;
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText(QStringLiteral("Unable to load walkaround history."));
    connect(m_list, &DriverListPage::loaded, this, &DriverHistoryScreen::loaded);

    auto *searchRow = new QWidget;
    auto *searchLayout = OfficeLayouts::row(searchRow);
    searchLayout->addWidget(MaterialIcons::label(QStringLiteral("search"), 22, AppPalette::slate));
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
    m_clear->setIcon(MaterialIcons::icon(QStringLiteral("clear"), 20, AppPalette::slate));
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchLayout->addWidget(m_clear);
    // A change of the text filters the loaded checks again without a request. The clear button
    // relies on this too: emptying the field changes its text, which calls render().
    connect(m_search, &QLineEdit::textChanged, this, &DriverHistoryScreen::render);
    m_list->frame()->content()->addWidget(
        new DriverHomeSurfaceCard(searchRow, QMargins(14, 6, 8, 6)));

    QStringList labels;
    for (const DriverHistoryFilter filter : kHistoryFilters)
        labels.append(DriverHistoryFilters::filterLabel(filter));
    m_filters = new DriverSegmentedControl(labels, int(m_filter));
    connect(m_filters, &DriverSegmentedControl::chosen, this,
            [this](int index) { selectFilter(kHistoryFilters[index]); });
    m_list->frame()->content()->addWidget(m_filters);
    render();
    reload();
}

DriverHistoryScreen::~DriverHistoryScreen() = default;

bool DriverHistoryScreen::isLoading() const
{
    return m_list->isLoading();
}

// Compares the path alone, so an entry that carries a filter in its query still counts as the
// history. With vehicle, history, vehicle history on the stack it pops; with vehicle, check, where
// the check had replaced the history, the check is replaced in turn and vehicle stays beneath.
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

QCoro::Task<CompanyClock> DriverHistoryScreen::companyClock()
{
    CompanyService companies;
    const Company company = co_await companies.getCurrentCompany();
    co_return CompanyClock::forTimezone(company.timezone);
}

// A query without a known filter keeps the current choice, and selectFilter() ignores an unchanged
// one, so coming back to the same location does not rebuild the list from here.
void DriverHistoryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each arrival at the page may carry its own filter.
    const QUrl location(m_router.currentLocation());
    // The widget may be shown while the router stands elsewhere, and another page's query must not
    // set this filter.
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
    return m_list->load(companyChecksRead(), [this](DriverHistoryRead read) {
        m_clock = read.clock;
        m_checks = std::move(read.checks);
    });
}

// Segments and route both end here. The member is set before the control moves, so the same choice
// reported back by the control would stop at the comparison.
void DriverHistoryScreen::selectFilter(DriverHistoryFilter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_filters->setSelectedIndex(int(filter));
    render();
}

void DriverHistoryScreen::render()
{
    const QString search = m_search->text();
    // Blanks alone do not count as a search: they leave the clear button hidden and the filter's
    // own empty text in use.
    const bool searching = !search.trimmed().isEmpty();
    m_clear->setVisible(searching);
    const std::optional<AppUser> user = SessionState::instance().currentUser();
    // Checks of an earlier load stay in m_checks during a reload or after a failure; this test
    // keeps them out of the rows and the header.
    const bool listed = !m_list->isLoading() && !m_list->failure();
    const QList<WalkaroundCheck> visible = listed
        ? DriverHistoryFilters::apply(
            m_checks, user ? std::optional<QString>(user->id) : std::nullopt, m_filter, search)
        : QList<WalkaroundCheck>();
    m_list->header()->setTexts(
        m_list->isLoading() ? QString()
                            : DriverHistoryFilters::overviewHeadline(m_filter, false, visible),
        DriverHistoryFilters::overviewSubtitle(m_filter, searching, m_list->isLoading(), visible));
    QVBoxLayout *rows
        = m_list->showState(visible.isEmpty(),
                            searching ? QStringLiteral("No walkarounds match your search.")
                                      : DriverHistoryFilters::emptyText(m_filter));
    if (!rows)
        return;
    for (const WalkaroundCheck &check : visible) {
        // The handlers run after this loop, when check and the list it refers to are gone, so they
        // hold copies.
        const QString checkId = check.id;
        const QString vehicleId = check.vehicle.id;
        const QString registration = check.vehicle.registration;
        rows->addWidget(new DriverHistoryCard(
            check, m_clock, [this, checkId] { m_router.replace(AppRoutes::driverCheck(checkId)); },
            [this, vehicleId, registration] {
                m_router.push(AppRoutes::driverVehicleHistoryFor(vehicleId, registration));
            }));
    }
}
