/*
 * Shows a company's compliance score, open risks and trend for a chosen period, switching between
 * views of one loaded data set. A reload puts up the loading card, takes a new ticket and starts a
 * coroutine that reads the company first, because its time zone fixes the period bounds, and then
 * the overview, risks and trends together. The result lands in shared state, either complete data
 * or an error text, and the content area is rebuilt from that state. Changing the view only
 * rebuilds, while changing the period, refreshing or acting on a risk successfully loads again.
 * Coroutines can outlive the screen, so after waiting they check that it still exists before
 * touching it.
 */
#include "screens/office/compliance/office_compliance_dashboard_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "documents/compliance_dashboard_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_compliance_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/status_chips.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

namespace {

namespace ScoreRules = OfficeCompliancePresentation;

// Adding a child to the layout reparents it to the stack, so the stack owns its children. The
// stack itself is returned without a parent, and the caller must place it in a layout or another
// widget.
QWidget *complianceScoreStack(const QList<QWidget *> &children, int spacing = 0)
{
    auto *stack = new QWidget;
    auto *layout = OfficeLayouts::column(stack);
    layout->setSpacing(spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return stack;
}

// Stands in for a whole section when there is nothing to list. The object name tells the different
// notices apart, since they share one card type.
QWidget *complianceScoreNotice(const QString &icon, const QString &text, const QString &name)
{
    auto *card = new AsyncStateCard(icon, text);
    card->setObjectName(name);
    return card;
}

} // namespace

// Empty options leave the clock function unset, so each load takes the current UTC time from the
// device.
OfficeComplianceDashboardScreen::OfficeComplianceDashboardScreen(QWidget *parent)
    : OfficeComplianceDashboardScreen(Options{}, parent)
{ }

// Builds the header, the view chips and an empty content column, then starts the first load. That
// load has to come last: it renders at once, and rendering needs the content layout to exist.
OfficeComplianceDashboardScreen::OfficeComplianceDashboardScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("officeComplianceDashboardScreen"));
    m_periodCombo = new QComboBox;
    m_periodCombo->setObjectName(QStringLiteral("periodCombo"));
    m_periodCombo->setAccessibleName(QStringLiteral("Period"));
    // The enum value travels as item data, so the handler below reads the period from the item and
    // does not depend on its position in the list.
    for (CompliancePeriodPreset period : ScoreRules::periods())
        m_periodCombo->addItem(ScoreRules::periodLabel(period), static_cast<int>(period));
    // Selecting the default in code starts no load, because the combo box emits activated only
    // when the user picks an entry.
    m_periodCombo->setCurrentIndex(static_cast<int>(ScoreRules::periods().indexOf(m_period)));
    // Choosing the period already chosen still reloads.
    connect(m_periodCombo, &QComboBox::activated, this, [this](int index) {
        // Index -1 has no item data. It would convert to 0 and be taken for whichever period has
        // that value.
        if (index < 0)
            return;
        m_period = static_cast<CompliancePeriodPreset>(m_periodCombo->itemData(index).toInt());
        _reload();
    });
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 20, AppPalette::brandBlue));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(refresh, &QToolButton::clicked, this, &OfficeComplianceDashboardScreen::_reload);
    auto *settings = new QPushButton(
        MaterialIcons::icon(QStringLiteral("settings"), 18, AppPalette::brandBlue),
        QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setProperty("variant", QStringLiteral("text"));
    connect(settings, &QPushButton::clicked, this,
            [] { OfficeNavigation::push(AppRoutes::officeComplianceSettings); });
    QWidget *header = officeCompliancePageHeader(
        QStringLiteral("Compliance"), QStringLiteral("Company-wide compliance overview."),
        {m_periodCombo, refresh, settings}, parent);

    auto *viewBar = new QWidget;
    viewBar->setObjectName(QStringLiteral("complianceViewBar"));
    auto *viewLayout = new FlowLayout(viewBar, 8, 8);
    for (OfficeComplianceView view : ScoreRules::views()) {
        auto *chip = new QPushButton(ScoreRules::viewLabel(view));
        chip->setObjectName(QStringLiteral("complianceViewChip"));
        chip->setAccessibleName(ScoreRules::viewLabel(view));
        chip->setCheckable(true);
        chip->setChecked(view == m_view);
        OfficeChips::applyChoiceStyle(chip);
        // Wide enough for the label in bold, as it reads once chosen.
        QFont bold = chip->font();
        bold.setBold(true);
        chip->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(chip->text()) + 40);
        connect(chip, &QPushButton::clicked, this, [this, view] { selectView(view); });
        viewLayout->addWidget(chip);
        // Chips are kept in the order of the views list, and selectView pairs the two by index.
        m_viewChips.append(chip);
    }

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("complianceContent"));
    m_contentLayout = OfficeLayouts::column(content);

    OfficeScaffold::Options scaffold;
    scaffold.children = {header, viewBar, content};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { _reload(); });
    _reload();
}

// Loads and risk actions still running are not cancelled here. They hold a QPointer to the screen
// and stop once they find it empty.
OfficeComplianceDashboardScreen::~OfficeComplianceDashboardScreen() = default;

// Each call takes a new ticket, so an earlier load still under way finishes without changing the
// screen. The previous data stays in its field until the new load settles, but is hidden because
// rendering tests the loading flag first.
void OfficeComplianceDashboardScreen::_reload()
{
    m_loading = true;
    // Rendering comes before the load starts. A load that finished without suspending would
    // otherwise have its result covered by a loading state that nothing clears.
    render();
    platform::runDetached(load(m_loads.next(), m_period), QStringLiteral("compliance score load"));
}

// Ticket and period arrive by value, so a period chosen while this load waits belongs to the next
// load and cannot mix with this one.
QCoro::Task<> OfficeComplianceDashboardScreen::load(platform::Generation::Ticket ticket,
                                                    CompliancePeriodPreset period)
{
    const QPointer<OfficeComplianceDashboardScreen> self = this;
    // Both services are created by the first load and reused by later ones. Risk actions rely on
    // the service made here.
    if (!m_service)
        m_service = std::make_shared<ComplianceDashboardService>();
    if (!m_companies)
        m_companies = std::make_shared<CompanyService>();
    // Local copies keep the services and the clock function usable if the screen is destroyed
    // during a wait. Until the check after the try block, nothing past the first wait may read a
    // member.
    const std::shared_ptr<ComplianceDashboardService> service = m_service;
    const std::shared_ptr<CompanyService> companies = m_companies;
    const std::function<platform::DateTime()> now = m_options.now;
    std::optional<ComplianceData> data;
    std::optional<QString> failure;
    try {
        // This read cannot run beside the others, because the period bounds they need come from
        // the company's time zone. The moment is taken after the reply, not when the reload was
        // asked for.
        const Company company = co_await companies->getCurrentCompany();
        const CompanyClock clock = CompanyClock::forTimezone(company.timezone);
        const platform::DateTime moment = now ? now() : platform::DateTime::nowUtc();
        const OfficeCompliancePeriodRange range = ScoreRules::periodRange(period, clock, moment);
        // The period's three reads need nothing of each other: all start now.
        auto overviewRead = platform::settle(service->getOverview(range.start, range.end));
        auto risksRead = platform::settle(service->listRiskItems(range.start, range.end));
        auto trendsRead = platform::settle(service->getTrends(range.start, range.end));
        auto overview = co_await std::move(overviewRead);
        auto risks = co_await std::move(risksRead);
        auto trends = co_await std::move(trendsRead);
        // All three outcomes are in before any failure is raised, so no read is left running when
        // the catch block is entered. The values may be taken only after this line, once every
        // read is known to have succeeded.
        platform::raiseFirstFailure(overview, risks, trends);
        ComplianceData loaded;
        loaded.overview = overview.take();
        loaded.risks = risks.take();
        loaded.trends = trends.take();
        // Filled only when everything has arrived, so the screen never shows an overview from one
        // load beside the risks of another.
        data = std::move(loaded);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // The screen test must come first and guards every member access below. A load that has been
    // replaced leaves here too, without emitting loadSettled.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    // Both fields are overwritten together: success clears an old error, and failure drops the old
    // data, so a stale score is not shown for a newly chosen period.
    m_failure = failure;
    m_data = std::move(data);
    render();
    // Emitted last, when the flags and widgets already match the outcome. A slot may delete the
    // screen, so no member should be used after this.
    Q_EMIT loadSettled();
}

// The id is taken by value because the coroutine outlives the menu handler that started it, and a
// rebuild may remove that row while the request is waiting.
QCoro::Task<> OfficeComplianceDashboardScreen::riskAction(QString riskId, bool acknowledge)
{
    const QPointer<OfficeComplianceDashboardScreen> self = this;
    const std::shared_ptr<ComplianceDashboardService> service = m_service;
    // The service exists only once a load has begun, so an action before that has nothing to call
    // and ends quietly.
    if (!service)
        co_return;
    // A failed action shows nothing and keeps the list until the next load.
    try {
        if (acknowledge)
            co_await service->acknowledgeRisk(riskId);
        else
            co_await service->dismissRisk(riskId);
    } catch (const std::exception &) {
        co_return;
    }
    // The whole period is loaded again instead of removing one row, so score, risks and trends
    // still come from the same load. It uses the period selected by now, which may differ from the
    // one shown when the action began.
    if (self)
        self->_reload();
}

// No request is needed, because one load holds the data of every view. During a load the choice is
// remembered and the loading card stays.
void OfficeComplianceDashboardScreen::selectView(OfficeComplianceView view)
{
    m_view = view;
    const QList<OfficeComplianceView> all = ScoreRules::views();
    // A click toggles a checkable button by itself, so clicking the chosen chip would leave it
    // unchecked. Setting every chip here restores it and clears the others.
    for (qsizetype index = 0; index < m_viewChips.size(); ++index)
        m_viewChips.at(index)->setChecked(all.value(index) == view);
    render();
}

// Rebuilds the content from the current state. The order of the tests matters: loading hides old
// data and old errors, and the panels may dereference the data only because the error branch has
// already caught its absence.
void OfficeComplianceDashboardScreen::render()
{
    // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
    // The trailing stretch is an item without a widget, hence the null test.
    while (QLayoutItem *item = m_contentLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
    if (m_loading) {
        auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                        QStringLiteral("Calculating compliance…"), true);
        card->setObjectName(QStringLiteral("complianceLoadingCard"));
        m_contentLayout->addWidget(card);
    } else if (m_failure || !m_data) {
        // The fixed sentence is used when there is no data and no message either.
        auto *card = new AsyncStateCard(
            QStringLiteral("error_outline"),
            m_failure.value_or(QStringLiteral("Something went wrong. Please try again.")));
        card->setObjectName(QStringLiteral("complianceErrorCard"));
        m_contentLayout->addWidget(card);
    } else if (m_view == OfficeComplianceView::overview) {
        m_contentLayout->addWidget(overviewPanel(*m_data));
    } else if (m_view == OfficeComplianceView::alerts) {
        m_contentLayout->addWidget(riskList(*m_data));
    } else if (m_view == OfficeComplianceView::trends) {
        m_contentLayout->addWidget(trendList(*m_data));
    } else if (const std::optional<ComplianceCategoryKey> key = ScoreRules::viewCategory(m_view)) {
        m_contentLayout->addWidget(categoryPanel(*m_data, *key));
    }
    // Takes up the spare height, so a short card stays at the top instead of being stretched.
    m_contentLayout->addStretch(1);
}

// Combines the score card, the category table and the two lists that also have views of their own.
QWidget *OfficeComplianceDashboardScreen::overviewPanel(const ComplianceData &data)
{
    const ComplianceDashboardOverview &overview = data.overview;
    auto *heading = new QLabel(QStringLiteral("Company compliance score"));
    OfficeFonts::apply(heading, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
    auto *scoreLine = new QWidget;
    auto *scoreLayout = OfficeLayouts::row(scoreLine);
    // Rounds to the nearest whole number with halves away from zero: 87.4 reads 87 and 87.5 reads
    // 88. The band is the one delivered with the overview and is not worked out again from the
    // rounded figure.
    auto *figure = new QLabel(QString::number(std::llround(overview.overallScore)));
    figure->setObjectName(QStringLiteral("complianceScoreFigure"));
    OfficeFonts::apply(figure, 32, AppWeight::bold,
                       QColor::fromRgba(ScoreRules::bandColor(overview.band)));
    auto *band = new QLabel(QStringLiteral("/ 100 — ") + ScoreRules::bandLabel(overview.band));
    band->setObjectName(QStringLiteral("complianceBandText"));
    OfficeFonts::apply(band, 15, AppWeight::semiBold, AppPalette::slate);
    scoreLayout->addWidget(figure);
    scoreLayout->addWidget(band);
    scoreLayout->addWidget(new OfficeComplianceBandChip(overview.band));
    scoreLayout->addStretch(1);
    QList<QWidget *> facts{heading, scoreLine};
    // The row is left out altogether when there is no trend text.
    if (const std::optional<QString> trend = ScoreRules::trendText(overview.trendVsPrevious))
        facts.append(officeComplianceFactRow(QStringLiteral("Trend vs previous period"), *trend));
    facts.append(officeComplianceFactRow(QStringLiteral("Last calculated"),
                                         ScoreRules::lastCalculatedText(overview.freshness)));
    facts.append(officeComplianceFactRow(QStringLiteral("Calculation version"),
                                         overview.calculationVersion, false));
    auto *scoreCard = new OfficeDashboardSurfaceCard(complianceScoreStack(facts, 8));
    scoreCard->setObjectName(QStringLiteral("complianceScoreCard"));

    const QList<OfficeTableColumn> columns{{QStringLiteral("Category"), 3},
                                           {QStringLiteral("Score"), 1},
                                           {QStringLiteral("Explanation"), 5}};
    QList<OfficeWeightedTableRow *> rows;
    // Rows follow the order in which the scores were received, and a category without a score gets
    // no row.
    for (const ComplianceCategoryScore &score : overview.categoryScores) {
        OfficeWeightedTableRow *row
            = officeComplianceRow(columns,
                                  {officeComplianceText(ScoreRules::categoryLabel(score.key)),
                                   officeComplianceText(ScoreRules::percentText(score.score)),
                                   officeComplianceText(score.explanation, false, 2)},
                                  false);
        row->setObjectName(QStringLiteral("categoryScoreRow"));
        row->setAccessibleName(ScoreRules::categoryLabel(score.key));
        rows.append(row);
    }
    QWidget *categories = officeComplianceSection(
        QStringLiteral("Contributing categories"),
        officeRecordTable(columns, rows, QString(), OfficeRecordTableSurface::dashboard),
        QStringLiteral("contributingCategoriesSection"));
    // These are the builders behind the alerts and trends views, so an empty list shows its notice
    // here as well.
    auto *columnsView = new OfficeComplianceDesktopColumns({riskList(data)}, {trendList(data)});
    return complianceScoreStack({scoreCard, categories, columnsView}, 12);
}

// Reads the category from the overview already loaded. One without a score gets a notice, so that
// "not included" is not mistaken for a score of zero.
QWidget *OfficeComplianceDashboardScreen::categoryPanel(const ComplianceData &data,
                                                        ComplianceCategoryKey key)
{
    const std::optional<ComplianceCategoryScore> score
        = ScoreRules::categoryScore(data.overview, key);
    if (!score)
        return complianceScoreNotice(QStringLiteral("block"), ScoreRules::notIncludedText(key),
                                     QStringLiteral("categoryNotIncludedCard"));
    auto *explanation = OfficeFonts::wrappedLabel(score->explanation, AppType::label,
                                                  AppWeight::regular, AppPalette::slate);
    explanation->setObjectName(QStringLiteral("categoryExplanation"));
    explanation->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::lg, AppSpacing::md);
    return officeComplianceSection(
        ScoreRules::categoryLabel(key),
        complianceScoreStack({officeComplianceFactRow(QStringLiteral("Score"),
                                                      ScoreRules::percentText(score->score), false),
                              explanation}),
        QStringLiteral("categoryPanel"));
}

// Builds one row per open risk, each with its own menu. Choosing acknowledge or dismiss changes
// nothing here directly; the row goes when the reload after a successful action no longer returns
// it.
QWidget *OfficeComplianceDashboardScreen::riskList(const ComplianceData &data)
{
    if (data.risks.items.isEmpty())
        return complianceScoreNotice(QStringLiteral("check_circle"),
                                     QStringLiteral("No open compliance risks."),
                                     QStringLiteral("noRisksCard"));
    const QList<OfficeTableColumn> columns{{QStringLiteral("Title"), 3},
                                           {QStringLiteral("Severity"), 2},
                                           {QStringLiteral("Summary"), 4},
                                           {QString(), 1}};
    QList<OfficeWeightedTableRow *> rows;
    for (const ComplianceRiskItem &risk : data.risks.items) {
        auto *menuButton = new QToolButton;
        menuButton->setObjectName(QStringLiteral("riskMenuButton"));
        menuButton->setIcon(
            MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
        menuButton->setAccessibleName(QStringLiteral("Actions for ") + risk.title);
        // Opens the menu on a plain click; a tool button's default would need the button to be
        // held down.
        menuButton->setPopupMode(QToolButton::InstantPopup);
        // Parented to the button because setMenu does not take ownership. The menu is then deleted
        // along with its row.
        auto *menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("riskMenu"));
        // The handlers capture copies because the risk belongs to the loaded data, which a later
        // load replaces while these rows still exist.
        const QString riskId = risk.riskId;
        const QString path = risk.routePath;
        QAction *open = menu->addAction(QStringLiteral("Open record"));
        open->setData(QStringLiteral("open"));
        // Only a path of this application goes to the router.
        connect(open, &QAction::triggered, this, [path] {
            // "/office/compliance" would be pushed, while "office/compliance" or an empty path
            // leaves the entry without effect.
            if (!path.isEmpty() && path.startsWith(QLatin1Char('/')))
                OfficeNavigation::push(path);
        });
        QAction *ack = menu->addAction(QStringLiteral("Acknowledge"));
        ack->setData(QStringLiteral("ack"));
        connect(ack, &QAction::triggered, this, [this, riskId] {
            platform::runDetached(riskAction(riskId, true),
                                  QStringLiteral("acknowledge compliance risk"));
        });
        QAction *dismiss = menu->addAction(QStringLiteral("Dismiss with reason"));
        dismiss->setData(QStringLiteral("dismiss"));
        connect(dismiss, &QAction::triggered, this, [this, riskId] {
            platform::runDetached(riskAction(riskId, false),
                                  QStringLiteral("dismiss compliance risk"));
        });
        menuButton->setMenu(menu);
        QLabel *title = officeComplianceText(risk.title);
        // Cutting with an ellipsis is a feature of this cell type alone, so any other label is
        // left as it is.
        if (auto *cut = qobject_cast<OfficeTableTextCell *>(title))
            cut->setCutsWithEllipsis(true);
        OfficeWeightedTableRow *row = officeComplianceRow(
            columns,
            {title, officeRecordCell(new OfficeComplianceSeverityChip(risk.severity)),
             officeComplianceText(risk.summary, false, 2), officeRecordCell(menuButton)},
            false);
        row->setObjectName(QStringLiteral("riskRow"));
        row->setAccessibleName(risk.title);
        rows.append(row);
    }
    return officeComplianceSection(
        QStringLiteral("Action centre"),
        officeRecordTable(columns, rows, QString(), OfficeRecordTableSurface::dashboard),
        QStringLiteral("actionCentreSection"));
}

// Lists the points in the order received, without sorting them. With no points, the notice
// replaces the entire section, heading included.
QWidget *OfficeComplianceDashboardScreen::trendList(const ComplianceData &data)
{
    if (data.trends.isEmpty())
        return complianceScoreNotice(
            QStringLiteral("trending_flat"),
            QStringLiteral("No trend snapshots yet. Request a snapshot in Settings."),
            QStringLiteral("noTrendsCard"));
    const QList<OfficeTableColumn> columns{
        {QStringLiteral("Period"), 3}, {QStringLiteral("Score"), 2}, {QString(), 1}};
    QList<OfficeWeightedTableRow *> rows;
    for (const ComplianceTrendPoint &point : data.trends) {
        OfficeWeightedTableRow *row
            = officeComplianceRow(columns,
                                  {officeComplianceText(ScoreRules::trendPeriodText(point)),
                                   officeComplianceText(ScoreRules::percentText(point.score)),
                                   officeRecordCell(MaterialIcons::label(
                                       QStringLiteral("trending_up"), 18, AppPalette::green))},
                                  false);
        row->setObjectName(QStringLiteral("trendRow"));
        rows.append(row);
    }
    return officeComplianceSection(
        QStringLiteral("Trends"),
        officeRecordTable(columns, rows, QString(), OfficeRecordTableSurface::dashboard),
        QStringLiteral("trendsSection"));
}
