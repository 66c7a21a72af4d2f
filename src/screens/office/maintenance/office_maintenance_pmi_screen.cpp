/*
 * Builds the PMI page from one snapshot of counts, completions and active schedules. reload()
 * starts load() detached; load() reads the three parts from the service, stores them together in
 * m_data, and render() then rebuilds the whole content area from m_loading, m_failure and m_data.
 * The header is separate and is rebuilt only when the page moves between phone and desktop chrome.
 * Adding or completing a PMI goes through a dialog, and a successful one calls reload() instead of
 * patching what is on screen. Coroutines outlive the calls that start them, so after an await they
 * check a ticket or the shared m_alive flag before touching the page.
 */
#include "screens/office/maintenance/office_maintenance_pmi_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_admin_presentation.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

// Returns the outer card, not the cell inside it. Both carry the label as a property, so either
// one can be told from its siblings, which share the same object names.
QWidget *pmiMetricCell(const QString &label, int count, const QColor &accent)
{
    auto *cell = new QWidget;
    cell->setObjectName(QStringLiteral("pmiMetricCell"));
    cell->setProperty("label", label);
    auto *lines = OfficeLayouts::column(cell, 4);
    // A default-built QColor is invalid, so a caller that passes {} gets the plain ink colour:
    // "Due by mileage" is drawn in ink, "PMIs overdue" in red.
    const QColor shown = accent.isValid() ? accent : AppPalette::ink;
    auto *number = new QLabel(QString::number(count));
    number->setObjectName(QStringLiteral("pmiMetricCount"));
    OfficeFonts::apply(number, 26, AppWeight::bold, shown);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(shown)));
    lines->addWidget(number);
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Room for two wrapped lines and no more, so one long label cannot make its tile taller than
    // the rest. With a line spacing of 17 the cap is 17 * 2 + 2 = 36 pixels, and a third line
    // would be cut off.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    lines->addWidget(text);
    auto *card = new OfficeDashboardSurfaceCard(cell, QMargins(14, 12, 14, 12));
    card->setObjectName(QStringLiteral("pmiMetricCard"));
    card->setProperty("label", label);
    return card;
}

// Puts a heading over content and takes ownership of it through the layout. The object name goes
// on the outer widget, so finding the section by name finds heading and content together.
QWidget *pmiSection(const QString &title, const QString &name, QWidget *content)
{
    auto *section = new QWidget;
    section->setObjectName(name);
    auto *lines = OfficeLayouts::column(section, 8);
    auto *heading = new QLabel(title);
    OfficeFonts::apply(heading, 17, AppWeight::bold, AppPalette::ink);
    lines->addWidget(heading);
    // The content brings its own card: the table's, the rows' or the empty line's.
    lines->addWidget(content);
    return section;
}

// The text takes all the spare width, which keeps the icon at its own size at the start of the
// line. The caller wraps the result in a card, as this widget draws no surface of its own.
QWidget *pmiEmptyLine(const QString &icon, const QString &text, const QString &name)
{
    auto *line = new QWidget;
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(AppSpacing::xs, AppSpacing::sm, AppSpacing::xs, AppSpacing::sm);
    row->addWidget(MaterialIcons::label(icon, 20, AppPalette::slate));
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("pmiEmptyText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::slate)));
    row->addWidget(label, 1);
    return line;
}

} // namespace

// ---- metrics ----

MaintenancePmiMetricsGrid::MaintenancePmiMetricsGrid(const PmiDashboardMetrics &metrics,
                                                     bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pmiMetricsGrid"));
    // The braces {} stand for no accent, so those three cells fall back to ink inside
    // pmiMetricCell(). The counts are copied into labels here; a new load therefore needs a new
    // grid, which render() builds.
    const QList<QWidget *> cells = {
        pmiMetricCell(QStringLiteral("PMIs overdue"), metrics.pmisOverdue, AppPalette::red),
        pmiMetricCell(QStringLiteral("Due soon"), metrics.pmisDueSoon, AppPalette::amber),
        pmiMetricCell(QStringLiteral("Due by mileage"), metrics.pmisDueByMileage, {}),
        pmiMetricCell(QStringLiteral("Completed this month"), metrics.pmisCompletedThisMonth, {}),
        pmiMetricCell(QStringLiteral("Failures"), metrics.pmiFailures, AppPalette::red),
        pmiMetricCell(QStringLiteral("Removed from service"), metrics.vehiclesRemovedFromService,
                      {}),
    };
    OfficeTileGrid::Options options;
    options.spacing = 8;
    if (compact) {
        // A phone's two columns of cells 1.7 times as wide as high.
        options.columns = [](int) { return 2; };
        // The ratio is height over width, hence the inverse of 1.7: about 0.59, so a cell 170 wide
        // comes out 100 high. Dividing by a double keeps it from being an integer division that
        // would give 0.
        options.heightPerWidth = 1 / 1.7;
    } else {
        // Here the count depends on the width handed in by the grid, so it can change as the
        // window is resized without building the grid again.
        options.columns
            = [](int width) { return MaintenancePmiAdmin::metricColumnsForWidth(width); };
    }
    m_grid = new OfficeTileGrid(cells, std::move(options));
    auto *layout = OfficeLayouts::column(this);
    layout->addWidget(m_grid);
}

MaintenancePmiMetricsGrid::~MaintenancePmiMetricsGrid() = default;

int MaintenancePmiMetricsGrid::columns() const
{
    return m_grid->columns();
}

// ---- screen ----

OfficeMaintenancePmiScreen::OfficeMaintenancePmiScreen(QWidget *parent)
    : OfficeMaintenancePmiScreen(Options{}, parent)
{ }

// Dialogs handed in through the options stay owned by the caller and must outlive the page,
// because just the pointer is kept. When none are given the page creates its own and m_ownDialogs
// holds them; the rest of the code uses m_dialogs in both cases.
OfficeMaintenancePmiScreen::OfficeMaintenancePmiScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(options.dialogs)
{
    setObjectName(QStringLiteral("officeMaintenancePmi"));
    if (m_dialogs == nullptr) {
        m_ownDialogs = std::make_unique<platform::ui::WidgetDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    // Held by shared pointer so that a running load can keep its own reference to the service
    // while it waits.
    m_services.maintenance = std::make_shared<MaintenanceService>();

    // Header and content are two separate holders, so render() can empty the content and leave the
    // header with its menu alone. Both get their layout from column(), and arrangeHeader() and
    // render() later cast that layout to QVBoxLayout, so another kind of layout here would break
    // those casts.
    m_header = new QWidget;
    OfficeLayouts::column(m_header);
    m_content = new QWidget;
    OfficeLayouts::column(m_content, 20);
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_header, m_content};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    // What was done on another page (a completion, a changed mode) shows on return.
    platform::ui::onShownAgain(this, [this] { reload(); });
    // Must stay last. A QCoro task starts running at once, so load() calls render() before this
    // constructor returns, and render() needs m_header, m_content and m_services in place.
    reload();
}

// Clears the flag that addPmi() and completePmi() share, so a dialog that ends after the page is
// gone does not call reload() on it. The destructor is defined here because the header only
// forward-declares WidgetDialogs, and the unique pointer needs the complete type to delete it.
OfficeMaintenancePmiScreen::~OfficeMaintenancePmiScreen()
{
    *m_alive = false;
}

// The answer depends on where the page sits in the widget tree, so it can change after
// construction. Code that builds widgets for one form has to be run again when it does.
bool OfficeMaintenancePmiScreen::compact() const
{
    return !OfficeShellScope::useDesktopChrome(this);
}

// The caller places the returned button in a layout, which then owns it. The menu is a child of
// the button, so the two go away together when the header is rebuilt.
QToolButton *OfficeMaintenancePmiScreen::buildAddButton(bool compact)
{
    auto *add = new QToolButton;
    add->setObjectName(QStringLiteral("pmiAddButton"));
    add->setToolTip(QStringLiteral("Add PMI"));
    add->setAccessibleName(QStringLiteral("Add PMI"));
    // The button has no action of its own, so a click has to open the menu straight away.
    add->setPopupMode(QToolButton::InstantPopup);
    if (compact) {
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 22, Qt::white));
        add->setIconSize(QSize(22, 22));
        // The side of 40 and the border radius of 20 below belong together: half the side gives a
        // full circle, so changing one means changing the other.
        add->setFixedSize(40, 40);
        add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                          " border-radius: 20px; }"
                                          " QToolButton::menu-indicator { image: none; }")
                               .arg(AppPalette::css(AppPalette::brandBlue)));
    } else {
        add->setText(QStringLiteral("Add PMI"));
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 16, AppPalette::brandBlue));
        add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        add->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    }
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("pmiAddMenu"));
    // The texts contain a long dash, which takes three bytes in UTF-8. They must therefore be read
    // with fromUtf8(); a Latin-1 conversion would show three wrong characters in its place.
    const QList<QPair<const char *, MaintenanceScheduleFormPreset>> presets = {
        {"PMI — 28 days", MaintenanceScheduleFormPreset::pmi28Days},
        {"PMI — 42 days", MaintenanceScheduleFormPreset::pmi42Days},
        {"PMI — 91 days / 13 weeks", MaintenanceScheduleFormPreset::pmi91Days},
        {"PMI — custom", MaintenanceScheduleFormPreset::pmiCustom},
    };
    for (const auto &[text, preset] : presets) {
        // The preset is copied into the handler because the list it comes from is local to this
        // function and no longer exists when an entry is picked.
        connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, preset = preset] {
                    platform::runDetached(addPmi(preset), QStringLiteral("pmi add"));
                });
    }
    add->setMenu(menu);
    return add;
}

// Builds the header for the current chrome, or does nothing when it already has that form.
// render() calls this on each pass, so without the early return a plain reload would replace the
// add button, even with its menu open.
void OfficeMaintenancePmiScreen::arrangeHeader()
{
    const bool phone = compact();
    // Before the first pass m_headerCompact is empty, and an empty optional equals neither true
    // nor false, so the first call gets past this test and builds the header.
    if (m_headerCompact == phone)
        return;
    m_headerCompact = phone;
    auto *layout = static_cast<QVBoxLayout *>(m_header->layout());
    OfficeLayouts::clear(layout);
    if (phone) {
        // One row: the way back, the title over its line, and the add menu.
        auto *toolbar = new QWidget;
        toolbar->setObjectName(QStringLiteral("pmiMobileToolbar"));
        auto *row = OfficeLayouts::row(toolbar, 8);
        QToolButton *back = MaintenanceAdminChrome::iconButton(
            QStringLiteral("arrow_back"), QStringLiteral("Back"), QStringLiteral("pmiBackButton"));
        platform::ui::markBackControl(back);
        connect(back, &QToolButton::clicked, this, [] { OfficeNavigation::back(); });
        row->addWidget(back, 0, Qt::AlignVCenter);
        auto *titles = new QVBoxLayout;
        titles->setSpacing(AppSpacing::xxs);
        auto *title = new QLabel(QStringLiteral("PMI"));
        title->setObjectName(QStringLiteral("pageTitleLabel"));
        OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
        titles->addWidget(title);
        QLabel *subtitle
            = OfficeFonts::wrappedLabel(QStringLiteral("Preventative Maintenance Inspections"),
                                        AppType::label, AppWeight::regular, AppPalette::slate);
        titles->addWidget(subtitle);
        // The stretch gives the titles all the width left between the two buttons, which pushes
        // the add button to the far end.
        row->addLayout(titles, 1);
        row->addWidget(buildAddButton(true), 0, Qt::AlignVCenter);
        layout->addWidget(toolbar);
        return;
    }
    auto *back = new QPushButton(
        MaterialIcons::icon(QStringLiteral("arrow_back"), 18, AppPalette::brandBlue),
        QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("pmiBackButton"));
    platform::ui::markBackControl(back);
    back->setProperty("variant", QStringLiteral("text"));
    // As the system back action: the page under this one, else the office home.
    connect(back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });
    OfficePageHeader::Options header;
    header.title = QStringLiteral("PMI");
    header.subtitle = QStringLiteral("Preventative Maintenance Inspections");
    header.actions = {buildAddButton(false), back};
    layout->addWidget(new OfficePageHeader(std::move(header)));
}

// Runs a full render() and not just arrangeHeader(), because the metrics grid and the schedule
// rows are also built differently for a phone. It draws from the data already held and reads
// nothing. render() updates m_headerCompact, so further resizes within the same chrome cost one
// comparison.
void OfficeMaintenancePmiScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_headerCompact != compact())
        render();
}

// Returns without waiting for the result. Calls may overlap, for instance when the page is shown
// again during a load; the tickets in load() decide which result is used.
void OfficeMaintenancePmiScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("pmi load"));
}

// Works on locals until the ticket check and changes the page's state only after it. An outdated
// load therefore leaves m_loading, m_failure and m_data exactly as the newer load needs them.
QCoro::Task<> OfficeMaintenancePmiScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    // The coroutine's own reference keeps the service alive across the awaits below, even if the
    // page is destroyed in the meantime.
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    // Shows the loading card at once, also over a page that already had data. The old snapshot
    // stays in m_data and shownData() still returns it until the new one arrives.
    m_loading = true;
    render();
    std::optional<MaintenancePmiData> data;
    std::optional<QString> failure;
    try {
        // One after the other, as the page always reads them.
        MaintenancePmiData loaded;
        // The parts go into one local and reach data only after the last read. If the third read
        // throws, the first two results are dropped with it, so counts from one load never stand
        // beside schedules from another.
        loaded.metrics = co_await service->getPmiDashboardMetrics();
        loaded.history = co_await service->listPmiCompletions(50, std::nullopt);
        const QList<VehicleMaintenanceItem> items
            = co_await service->listMaintenanceItems(std::nullopt, false);
        // The reply may hold other kinds of schedule, so it is narrowed here: an item needs the
        // PMI type and no archive date. An archived PMI is left out, and so is an active item of
        // another type.
        for (const VehicleMaintenanceItem &item : items) {
            if (item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection
                && !item.archivedAt)
                loaded.schedules.append(item);
        }
        data = std::move(loaded);
    } catch (const std::exception &error) {
        failure = platform::textFormOf(error);
    }
    // A newer load has taken over, and it will reset m_loading, render and emit the signal itself.
    // Clearing m_loading here would remove its loading card too early.
    if (!ticket.isCurrent())
        co_return;
    m_loading = false;
    // Assigned on success as well, when it is empty, which clears the message of an earlier failed
    // load.
    m_failure = failure;
    // Only success replaces the snapshot; after a failure the previous one remains but render()
    // shows the error instead. A new object is made each time, so lists still holding the old
    // pointer keep reading unchanged data.
    if (data)
        m_data = std::make_shared<const MaintenancePmiData>(std::move(*data));
    render();
    // Emitted after render(), so a listener already finds the finished page. A load that was
    // overtaken emits nothing.
    Q_EMIT loadSettled();
}

// Picks one of three states in a fixed order: loading, then failure, then data. Loading comes
// first so that a retry hides the old error, and failure comes before data because a failed load
// can leave an older snapshot behind.
void OfficeMaintenancePmiScreen::render()
{
    arrangeHeader();
    auto *layout = static_cast<QVBoxLayout *>(m_content->layout());
    OfficeLayouts::clear(layout);
    if (m_loading) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading PMI data…"), true));
        return;
    }
    if (m_failure || !m_data) {
        // The dash appears only if there is neither a message nor any data.
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"),
                                             m_failure.value_or(QStringLiteral("—"))));
        return;
    }
    layout->addWidget(new MaintenancePmiMetricsGrid(m_data->metrics, compact()));
    layout->addWidget(pmiSection(QStringLiteral("Active PMI schedules"),
                                 QStringLiteral("pmiSchedulesSection"), buildSchedules()));
    layout->addWidget(pmiSection(QStringLiteral("PMI history"), QStringLiteral("pmiHistorySection"),
                                 buildHistory()));
    // Takes up leftover height below the sections, so on a tall window they stay at the top and
    // are not spread apart.
    layout->addStretch(1);
}

// The table and row callbacks hold their own reference to the snapshot, so row numbers keep
// matching the count given to showList() even after a later load has replaced m_data.
QWidget *OfficeMaintenancePmiScreen::buildSchedules()
{
    const std::shared_ptr<const MaintenancePmiData> data = m_data;
    OfficeListPage::Options list;
    list.table = [this, data] { return buildScheduleTable(*data); };
    list.row = [this, data](int row) { return buildScheduleRow(*data, row); };
    list.emptyState = [] {
        return new OfficeDashboardSurfaceCard(pmiEmptyLine(
            QStringLiteral("event_busy"), QStringLiteral("No PMI schedules configured."),
            QStringLiteral("pmiSchedulesEmpty")));
    };
    list.scrollsRows = false;
    auto *page = new OfficeListPage(std::move(list));
    page->setObjectName(QStringLiteral("pmiSchedulesList"));
    page->showList(int(data->schedules.size()));
    return page;
}

QWidget *OfficeMaintenancePmiScreen::buildScheduleTable(const MaintenancePmiData &data)
{
    using MaintenanceAdminChrome::cellText;
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Title"), 3},
                                             {QStringLiteral("Status"), 2},
                                             {QStringLiteral("Detail"), 3},
                                             {QStringLiteral("Next due"), 2},
                                             {QStringLiteral("Actions"), 0, 108}},
                                            760);
    for (qsizetype index = 0; index < data.schedules.size(); ++index) {
        const VehicleMaintenanceItem &item = data.schedules.at(index);
        // A colour left invalid means no tint, so only overdue and due soon rows stand out.
        QColor tint;
        if (item.status == VehicleMaintenanceStatus::overdue)
            tint = AppPalette::withOpacity(AppPalette::red, 0.06);
        else if (item.status == VehicleMaintenanceStatus::dueSoon)
            tint = AppPalette::withOpacity(AppPalette::amber, 0.08);
        // A missing detail and an empty one look the same to the reader, so both become a dash.
        const QString detail = item.statusDetail && !item.statusDetail->isEmpty()
            ? *item.statusDetail
            : QStringLiteral("—");
        // The last argument is true for the final row only: with three schedules, at index 2.
        MaintenanceAdminTableRow *row = table->addRow(
            {cellText(item.title, true), new MaintenanceStatusBadge(item.status),
             cellText(detail, false, AppPalette::slate),
             cellText(MaintenancePmiAdmin::formatDue(item.nextDueDate, item.nextDueMileage)),
             buildCompleteButton(item)},
            tint, index == data.schedules.size() - 1);
        row->setProperty("itemId", item.id);
    }
    return table->inCard();
}

// Used by the table and by both row forms, so completing works the same from each. The handler
// keeps a copy of the item, since the snapshot it came from may be replaced before the click.
QPushButton *OfficeMaintenancePmiScreen::buildCompleteButton(const VehicleMaintenanceItem &item)
{
    auto *complete = new QPushButton(QStringLiteral("Complete"));
    complete->setObjectName(QStringLiteral("pmiCompleteButton"));
    complete->setProperty("variant", QStringLiteral("outlined"));
    connect(complete, &QPushButton::clicked, this, [this, item] {
        platform::runDetached(completePmi(item), QStringLiteral("pmi completion"));
    });
    return complete;
}

// The row number comes from the list page, so one outside the snapshot yields no widget instead of
// a read past the end.
QWidget *OfficeMaintenancePmiScreen::buildScheduleRow(const MaintenancePmiData &data, int row)
{
    if (row < 0 || row >= data.schedules.size())
        return nullptr;
    const VehicleMaintenanceItem &item = data.schedules.at(row);
    // Starts with the status name and adds the detail only if there is one. A detail of "5 days
    // left" gives the name followed by " · 5 days left"; without it no separator is left dangling.
    QString line = MaintenanceSchedulesAdmin::statusName(item.status);
    if (item.statusDetail && !item.statusDetail->isEmpty())
        line += QStringLiteral(" · ") + *item.statusDetail;
    QWidget *content = nullptr;
    if (!compact()) {
        // One line: the title over its grey line, the badge, a small "Complete" at the end.
        content = OfficeListPage::rowContent(
            QStringLiteral("pmiScheduleRow"), item.title, {line},
            {new MaintenanceStatusBadge(item.status), buildCompleteButton(item)});
        // The label is looked up by the row's name with "Line" added. The check lets the row be
        // used unclipped if no such label is found.
        if (auto *grey = content->findChild<QLabel *>(QStringLiteral("pmiScheduleRowLine")))
            OfficeFonts::limitToLines(grey, 2);
    } else {
        // Stacked for a thumb: title and badge, the grey line, a "Complete" across the row.
        content = new QWidget;
        content->setObjectName(QStringLiteral("pmiScheduleRow"));
        content->setAccessibleName(item.title);
        auto *lines = OfficeLayouts::column(content, 6);
        auto *top = new QHBoxLayout;
        top->setSpacing(AppSpacing::sm);
        auto *title = new QLabel(item.title);
        title->setObjectName(QStringLiteral("pmiScheduleRowTitle"));
        OfficeFonts::apply(title, AppType::body, AppWeight::bold, AppPalette::ink);
        title->setWordWrap(true);
        top->addWidget(title, 1);
        top->addWidget(new MaintenanceStatusBadge(item.status), 0, Qt::AlignVCenter);
        lines->addLayout(top);
        auto *grey = new QLabel(line);
        grey->setObjectName(QStringLiteral("pmiScheduleRowLine"));
        OfficeFonts::apply(grey, AppType::caption, AppWeight::regular, AppPalette::slate);
        grey->setWordWrap(true);
        lines->addWidget(grey);
        lines->addWidget(buildCompleteButton(item));
    }
    // Set after both branches so that either form of the row can be traced back to its schedule.
    content->setProperty("itemId", item.id);
    return content;
}

// Unlike the schedules, these callbacks capture only the data: history rows have no buttons, and
// their builders are static and need nothing from the page.
QWidget *OfficeMaintenancePmiScreen::buildHistory()
{
    const std::shared_ptr<const MaintenancePmiData> data = m_data;
    OfficeListPage::Options list;
    list.table = [data] { return buildHistoryTable(*data); };
    list.row = [data](int row) { return buildHistoryRow(*data, row); };
    list.emptyState = [] {
        return new OfficeDashboardSurfaceCard(
            pmiEmptyLine(QStringLiteral("history"), QStringLiteral("No PMI completions yet."),
                         QStringLiteral("pmiHistoryEmpty")));
    };
    list.scrollsRows = false;
    auto *page = new OfficeListPage(std::move(list));
    page->setObjectName(QStringLiteral("pmiHistoryList"));
    page->showList(int(data->history.size()));
    return page;
}

QWidget *OfficeMaintenancePmiScreen::buildHistoryTable(const MaintenancePmiData &data)
{
    using MaintenanceAdminChrome::cellText;
    auto *table = new MaintenanceAdminTable({{QStringLiteral("Result"), 3},
                                             {QStringLiteral("Date"), 2},
                                             {QStringLiteral("Odometer"), 2}},
                                            640);
    for (qsizetype index = 0; index < data.history.size(); ++index) {
        const PmiCompletionRecord &record = data.history.at(index);
        QLabel *result = cellText(MaintenancePmiAdmin::resultText(record.result), true,
                                  MaintenancePmiAdmin::resultColor(record.result));
        result->setObjectName(QStringLiteral("pmiResultText"));
        // The first ten characters of an ISO 8601 time are its date, so "2027-01-05T09:30:00" is
        // shown as "2027-01-05".
        table->addRow(
            {result, cellText(record.inspectionDate.toIso8601String().left(10)),
             cellText(QString::number(record.odometerAtInspection) + QStringLiteral(" miles"))},
            {}, index == data.history.size() - 1);
    }
    return table->inCard();
}

QWidget *OfficeMaintenancePmiScreen::buildHistoryRow(const MaintenancePmiData &data, int row)
{
    if (row < 0 || row >= data.history.size())
        return nullptr;
    const PmiCompletionRecord &record = data.history.at(row);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("pmiHistoryRow"));
    auto *lines = OfficeLayouts::column(content, 4);
    auto *result = new QLabel(MaintenancePmiAdmin::resultText(record.result));
    result->setObjectName(QStringLiteral("pmiResultText"));
    const QColor color = MaintenancePmiAdmin::resultColor(record.result);
    OfficeFonts::apply(result, AppType::body, AppWeight::semiBold, color);
    result->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
    lines->addWidget(result);
    // Puts the table's date and odometer columns into one line, for example "2027-01-05 · 48000
    // miles".
    auto *when
        = new QLabel(record.inspectionDate.toIso8601String().left(10) + QStringLiteral(" · ")
                     + QString::number(record.odometerAtInspection) + QStringLiteral(" miles"));
    OfficeFonts::apply(when, AppType::caption, AppWeight::regular, AppPalette::slate);
    when->setWordWrap(true);
    lines->addWidget(when);
    content->setAccessibleName(result->text());
    return content;
}

// Opens the schedule form with the chosen preset. The services and the request are locals of the
// coroutine, so they stay valid for as long as the dialog is open.
QCoro::Task<> OfficeMaintenancePmiScreen::addPmi(MaintenanceScheduleFormPreset preset)
{
    // Copied before the await because the page may be destroyed while the dialog is open, and
    // m_alive could then no longer be read through it.
    const std::shared_ptr<bool> alive = m_alive;
    MaintenanceDialogServices services;
    services.maintenance = m_services.maintenance;
    MaintenanceScheduleFormRequest request;
    request.preset = preset;
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(this, *m_dialogs, services, request);
    // The flag has to be tested first, as reload() needs a living page. A cancelled form changes
    // nothing, so no load is started.
    if (*alive && saved)
        reload();
}

// Takes the item by value because a coroutine keeps its own copy of such parameters across an
// await, whereas a reference into the snapshot could be left dangling by a reload.
QCoro::Task<> OfficeMaintenancePmiScreen::completePmi(VehicleMaintenanceItem item)
{
    const std::shared_ptr<bool> alive = m_alive;
    const bool completed = co_await completeMaintenanceScheduleFromList(
        this, *m_dialogs, std::move(item), m_services);
    if (*alive && completed)
        reload();
}
