/*
 * Loads submitted checks, lists them as a table or as narrow rows, and saves chosen ones as a PDF.
 * OfficeChecksList owns the load: refresh() takes a new ticket, load() fetches and filters by
 * kind, and the result goes to the table model before the list page is told to show it. The
 * delegate paints from the roles that model answers. Download buttons only emit signals;
 * OfficeChecksScreen turns those into coroutines that end in savePdf, where m_saving admits one
 * save at a time. The hub screen places the same list under its tiles.
 */
#include "screens/office/checks/office_checks_screens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/office_checks_rules.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "reports/report_file_exporter.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/check_status_badges.h"
#include "widgets/flow_layout.h"
#include "widgets/office_hub_links.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/company_service.h"

Q_LOGGING_CATEGORY(lcOfficeChecks, "plimsorra.office.checks")

namespace office_checks_screens_detail {

// Sets the tooltip as the accessible name too, because the button shows only an icon and a screen
// reader would have no text to read. The menu-indicator rule hides the arrow Qt draws on a tool
// button that has a menu, so the download button looks like the plain refresh button.
QToolButton *checksToolButton(const QString &objectName, const QString &icon,
                              const QString &tooltip)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(MaterialIcons::icon(icon, 22, AppPalette::ink));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent;"
                                         " min-width: 36px; min-height: 36px; }"
                                         " QToolButton::menu-indicator { image: none; }"));
    return button;
}

// The order here is the order of the entries in the download menu, since buildTools walks this
// list as it stands.
const QList<PlimsorraDownloadWindow> &checksWindows()
{
    static const QList<PlimsorraDownloadWindow> windows{PlimsorraDownloadWindow::past24Hours,
                                                        PlimsorraDownloadWindow::past7Days,
                                                        PlimsorraDownloadWindow::past30Days};
    return windows;
}

QLabel *checksRowText(const QString &text, int size, AppWeight::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    // Registrations and driver names are data, so they are shown literally; with Qt's automatic
    // detection, text that looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    OfficeFonts::apply(label, size, weight, color);
    return label;
}

// Single source of the column order. The model's cells, the header titles and the widths in
// fitColumns all follow it, so a column added here also needs a case in checksTableTitles and in
// the model's data(). A list of one kind with downloads has 6 columns (5 plus download); a list of
// all kinds without downloads also has 6 (type plus 5).
QList<OfficeChecksTableModel::Column> checksTableColumns(std::optional<SubmittedCheckKind> kind,
                                                         bool downloads)
{
    using Column = OfficeChecksTableModel::Column;
    QList<Column> columns;
    if (!kind)
        columns.append(Column::type);
    columns.append(
        {Column::vehicle, Column::driver, Column::submitted, Column::reading, Column::status});
    if (downloads)
        columns.append(Column::download);
    return columns;
}

// Builds the titles by walking checksTableColumns, so title n belongs to column n for whichever
// combination of kind and downloads is asked for.
QStringList checksTableTitles(std::optional<SubmittedCheckKind> kind, bool downloads)
{
    using Column = OfficeChecksTableModel::Column;
    QStringList titles;
    for (const Column column : checksTableColumns(kind, downloads)) {
        switch (column) {
        case Column::type:
            titles.append(QStringLiteral("Type"));
            break;
        case Column::vehicle:
            titles.append(QStringLiteral("Vehicle"));
            break;
        case Column::driver:
            titles.append(QStringLiteral("Driver"));
            break;
        case Column::submitted:
            titles.append(QStringLiteral("Submitted"));
            break;
        case Column::reading:
            titles.append(OfficeChecksRules::readingHeader(kind));
            break;
        case Column::status:
            titles.append(QStringLiteral("Status"));
            break;
        case Column::download:
            // The download column has no heading, but an empty title is still appended; skipping
            // it would leave the titles one short of the columns.
            titles.append(QString());
            break;
        }
    }
    return titles;
}

} // namespace office_checks_screens_detail

namespace ocsd = office_checks_screens_detail;

// The titles go to the base class, which is constructed before m_columns, so both are worked out
// from the constructor arguments instead of one from the other. The column set is fixed for the
// model's lifetime; only the rows change, through setChecks.
OfficeChecksTableModel::OfficeChecksTableModel(std::optional<SubmittedCheckKind> kind,
                                               bool downloads, QObject *parent)
    : OfficeListTableModel(ocsd::checksTableTitles(kind, downloads), parent)
    , m_kind(kind)
    , m_columns(ocsd::checksTableColumns(kind, downloads))
{ }

OfficeChecksTableModel::~OfficeChecksTableModel() = default;

// Replaces all rows inside a model reset, so attached views drop their old indexes and selection
// and read everything again.
void OfficeChecksTableModel::setChecks(QList<WalkaroundCheck> checks)
{
    beginResetModel();
    m_checks = std::move(checks);
    endResetModel();
}

// Answers for one cell by role, using m_columns to translate the column number into its meaning,
// because the same number means different things with and without the type column: column 0 is the
// type in a list of all kinds and the vehicle in a list of one kind.
QVariant OfficeChecksTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_checks.size())
        return {};
    const WalkaroundCheck &check = m_checks.at(index.row());
    // A list of one kind uses that kind for each row; otherwise the kind is worked out from the
    // check itself, so the reading is formatted to suit its row.
    const SubmittedCheckKind kind = m_kind.value_or(SubmittedCheckKindX::of(check));
    const Column column = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Column::type:
            return SubmittedCheckKindX::label(kind);
        case Column::vehicle:
            return check.vehicle.registration;
        case Column::driver:
            return check.driverNameSnapshot;
        case Column::submitted: {
            const platform::DateTime shown = OfficeChecksRules::shownTime(check);
            return CheckFormatters::date(shown) + QLatin1Char(' ') + CheckFormatters::time(shown);
        }
        case Column::reading:
            return OfficeChecksRules::readingValue(check, kind);
        case Column::status:
            return CheckBadgeStyles::of(check.status).label;
        case Column::download:
            // Empty on purpose: the delegate draws the icon for this cell from badgeRole, and the
            // tooltip and accessible text roles supply the words.
            return QString();
        }
        return {};
    case Qt::ToolTipRole:
        return column == Column::download ? QVariant(QStringLiteral("Download plimsorra"))
                                          : QVariant();
    case Qt::AccessibleTextRole:
        return column == Column::download ? QVariant(QStringLiteral("Download plimsorra"))
                                          : data(index, Qt::DisplayRole);
    // The tint depends only on the row's status, not on the column, so it runs across the whole
    // row. Statuses other than these two give an invalid value, which the delegate takes as no
    // tint.
    case Qt::BackgroundRole:
        if (check.status == WalkaroundCheckStatus::defectReported)
            return AppPalette::withOpacity(QColor::fromRgba(AppPaletteArgb::amber), 0.08);
        if (check.status == WalkaroundCheckStatus::draft)
            return AppPalette::withOpacity(AppPalette::slate, 0.06);
        return {};
    case Qt::FontRole:
        return column == Column::vehicle ? OfficeFonts::font(AppType::label, AppWeight::bold)
                                         : OfficeFonts::font(13);
    case Qt::ForegroundRole:
        return AppPalette::ink;
    // Tells the delegate what to draw: the status as a number for the status column, -1 for the
    // download icon, and an invalid value for cells painted as ordinary text. The scheme relies on
    // no status having a negative value.
    case badgeRole:
        if (column == Column::status)
            return int(check.status);
        if (column == Column::download)
            return -1;
        return {};
    default:
        return {};
    }
}

OfficeCheckCellDelegate::OfficeCheckCellDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

OfficeCheckCellDelegate::~OfficeCheckCellDelegate() = default;

// Paints in three ways after laying the tint: no badge value goes to the standard text painting, a
// negative one draws the download icon, and any other is cast back to a status and drawn as a
// pill. The standard path returns before painter->save(); both custom paths must restore the
// painter, which the view goes on using for other cells.
void OfficeCheckCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The style sheet's item rule draws over the model's fill, so the tint is laid here.
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid())
        painter->fillRect(option.rect, background.value<QColor>());
    const QVariant badge = index.data(OfficeChecksTableModel::badgeRole);
    if (!badge.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (badge.toInt() < 0) {
        painter->setFont(MaterialIcons::font(22));
        painter->setPen(AppPalette::actionBlue);
        // The word is the icon's name, drawn in the icon font set just above; in an ordinary font
        // it would appear as plain text.
        painter->drawText(option.rect, Qt::AlignCenter, QStringLiteral("download"));
        painter->restore();
        return;
    }
    const CheckBadgeStyle style = CheckBadgeStyles::of(WalkaroundCheckStatus(badge.toInt()));
    const QFont font = OfficeFonts::font(11, AppWeight::bold);
    const QFontMetrics metrics(font);
    const int height = metrics.height() + 8;
    // The 36 pixels cover the 26 before the label (8 of padding, 16 of icon, 2 of gap) and 8 after
    // it, with 2 to spare. A label 60 wide gives a pill of 96. The cap leaves 4 pixels free on
    // either side of the cell, so a cell 80 wide holds a pill of at most 72.
    const int width
        = std::min(metrics.horizontalAdvance(style.label) + 36, option.rect.width() - 8);
    const QRect pill(option.rect.left() + 4, option.rect.center().y() - height / 2, width, height);
    QPainterPath path;
    // Insetting by half a pixel centres the 1-pixel border on whole pixels, which keeps it crisp
    // with antialiasing on. A radius of half the height makes the ends round: a font height of 14
    // gives a pill 22 high and a radius of 11.
    path.addRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), height / 2.0, height / 2.0);
    painter->fillPath(path, style.colors.fill);
    painter->setPen(QPen(style.colors.border, 1));
    painter->drawPath(path);
    painter->setPen(style.colors.foreground);
    painter->setFont(MaterialIcons::font(14));
    const QRect icon(pill.left() + 8, pill.top(), 16, pill.height());
    painter->drawText(icon, Qt::AlignCenter, style.icon);
    painter->setFont(font);
    painter->drawText(pill.adjusted(26, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, style.label);
    painter->restore();
}

// Order matters here: the model exists before the page whose callbacks read it, the shown signal
// is connected before anything is loaded, and refresh() comes last because it uses both the page
// and the model's load path.
OfficeChecksList::OfficeChecksList(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("checksList"));
    m_model = new OfficeChecksTableModel(m_options.kind, m_options.downloads, this);
    OfficeListPage::Options list;
    list.table = [this] { return buildTable(); };
    list.narrowTools = [this] { return buildTools(); };
    list.row = [this](int row) { return buildCheckRow(row); };
    // The row number comes from the page, so it is checked against the rows the model holds now; a
    // number outside them is ignored.
    list.open = [this](int row) {
        if (row >= 0 && row < m_model->checks().size())
            OfficeNavigation::go(AppRoutes::officeCheck(m_model->checks().at(row).id));
    };
    m_list = new OfficeListPage(std::move(list));
    connect(m_list, &OfficeListPage::shown, this, [this] {
        // Columns are fitted before stateShown goes out, so whoever listens sees the table at its
        // final widths.
        fitColumns();
        Q_EMIT stateShown();
    });
    auto *column = OfficeLayouts::column(this);
    column->addWidget(m_list);
    refresh();
}

OfficeChecksList::~OfficeChecksList() = default;

QTableView *OfficeChecksList::table() const
{
    return m_table.data();
}

OfficeListPage::Form OfficeChecksList::form() const
{
    return m_list->form();
}

// Returns the loaded checks of this list's kind, and throws while nothing is loaded, which is the
// case during a load and after a failed one. An empty list therefore means that the load succeeded
// and found none, and windowDownload relies on that difference to choose its message.
QList<WalkaroundCheck> OfficeChecksList::loadedChecks() const
{
    if (!m_loaded)
        throw platform::StateError(QStringLiteral("The checks have not loaded."));
    return OfficeChecksRules::ofKind(*m_loaded, m_options.kind);
}

void OfficeChecksList::refresh()
{
    // Cleared before the load starts, because a QCoro task runs at once up to its first
    // suspension; clearing afterwards could wipe a result that had already arrived.
    m_loaded.reset();
    m_list->showLoading(QStringLiteral("Loading checks..."));
    // Each call takes a new ticket, so when two refreshes overlap the older load finds its ticket
    // no longer current and leaves the page alone, whichever of them finishes first.
    platform::runDetached(load(m_loads.next()), QStringLiteral("office checks load"));
}

// Fetches the checks from the supplied loader if there is one, otherwise from a CheckService
// created on first use. After the wait, both the success and the failure path first make sure that
// the widget still exists and that this is still the newest load, before touching any member.
QCoro::Task<> OfficeChecksList::load(platform::Generation::Ticket ticket)
{
    QPointer<OfficeChecksList> self(this);
    QList<WalkaroundCheck> checks;
    try {
        if (m_options.load) {
            // A local copy keeps the callable, and whatever it captured, alive in this coroutine's
            // frame while it is suspended. Calling the member directly would tie a running lambda
            // coroutine to the widget's lifetime.
            const std::function<QCoro::Task<QList<WalkaroundCheck>>()> given = m_options.load;
            checks = co_await given();
        } else {
            if (!m_checkService)
                m_checkService = std::make_unique<CheckService>();
            checks = co_await m_checkService->getSubmittedChecks();
        }
    } catch (const std::exception &error) {
        // The order of the two tests is needed: self guards against the widget having been
        // destroyed during the wait, and only then does the ticket decide whether this outcome
        // still counts. A superseded failure is dropped without a log entry or a message.
        if (!self || !ticket.isCurrent())
            co_return;
        qCWarning(lcOfficeChecks).noquote()
            << "Checks not loaded:" << platform::logSummaryOf(error);
        m_list->showFailure(QStringLiteral("Unable to load checks."));
        co_return;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    // The unfiltered result is kept, and loadedChecks applies the kind again when asked. It is set
    // even when no check matches, so the list counts as loaded while the page shows its empty
    // text.
    m_loaded = checks;
    QList<WalkaroundCheck> shown = OfficeChecksRules::ofKind(checks, m_options.kind);
    if (shown.isEmpty()) {
        // Empties the model as well, so rows from an earlier load do not stay behind the message.
        m_model->setChecks({});
        m_list->showMessage(QStringLiteral("fact_check"),
                            OfficeChecksRules::emptyText(m_options.kind));
        co_return;
    }
    m_model->setChecks(std::move(shown));
    // The count is read from the model because shown has just been moved from.
    m_list->showList(int(m_model->checks().size()));
}

// Serves both forms of the list: the page calls it for the narrow one, and buildTable places the
// result above the table. It makes new widgets on each call, so neither form borrows the other's
// buttons.
QWidget *OfficeChecksList::buildTools()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("checksTools"));
    auto *tools = OfficeLayouts::row(holder);
    tools->addStretch(1);
    if (m_options.downloads) {
        QToolButton *download = ocsd::checksToolButton(QStringLiteral("downloadWindowButton"),
                                                       QStringLiteral("download"),
                                                       QStringLiteral("Download plimsorras"));
        auto *menu = new QMenu(download);
        menu->setObjectName(QStringLiteral("downloadWindowMenu"));
        for (const PlimsorraDownloadWindow window : ocsd::checksWindows()) {
            QAction *action = menu->addAction(OfficeChecksRules::windowLabel(window));
            connect(action, &QAction::triggered, this,
                    [this, window] { Q_EMIT downloadWindowRequested(window); });
        }
        download->setMenu(menu);
        // InstantPopup opens the menu as soon as the button is pressed, so the button needs no
        // click handler; the request goes out when a window is picked.
        download->setPopupMode(QToolButton::InstantPopup);
        tools->addWidget(download);
    }
    QToolButton *refreshButton = ocsd::checksToolButton(
        QStringLiteral("refreshButton"), QStringLiteral("refresh"), QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &OfficeChecksList::refresh);
    tools->addWidget(refreshButton);
    return holder;
}

// Builds the narrow form's counterpart of a table row from the same model, with the same time and
// kind rules. A row number out of range yields a default-constructed check instead of an
// out-of-bounds read.
QWidget *OfficeChecksList::buildCheckRow(int row)
{
    const WalkaroundCheck check = m_model->checks().value(row);
    const SubmittedCheckKind kind = m_options.kind.value_or(SubmittedCheckKindX::of(check));
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("checkRow"));
    holder->setAccessibleName(check.vehicle.registration);
    auto *line = OfficeLayouts::row(holder, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    QLabel *registration = ocsd::checksRowText(check.vehicle.registration, AppType::body,
                                               AppWeight::bold, AppPalette::ink);
    registration->setObjectName(QStringLiteral("checkRowRegistration"));
    texts->addWidget(registration);
    const platform::DateTime shownAt = OfficeChecksRules::shownTime(check);
    QString facts = check.driverNameSnapshot + QStringLiteral(" · ")
        + CheckFormatters::date(shownAt) + QLatin1Char(' ') + CheckFormatters::time(shownAt)
        + OfficeChecksRules::readingSuffix(check, kind);
    // Only a list of all kinds names the kind, matching the type column that the table shows in
    // the same case.
    if (!m_options.kind)
        facts = SubmittedCheckKindX::label(kind) + QStringLiteral(" · ") + facts;
    QLabel *factsLabel
        = ocsd::checksRowText(facts, AppType::caption, AppWeight::regular, AppPalette::slate);
    factsLabel->setObjectName(QStringLiteral("checkRowFacts"));
    texts->addWidget(factsLabel);
    line->addLayout(texts, 1);
    if (m_options.downloads) {
        QToolButton *download = ocsd::checksToolButton(QStringLiteral("downloadCheckButton"),
                                                       QStringLiteral("download"),
                                                       QStringLiteral("Download plimsorra"));
        download->setIcon(
            MaterialIcons::icon(QStringLiteral("download"), 22, AppPalette::actionBlue));
        // The check is captured by value, so the button still refers to the check it was drawn for
        // after a refresh has replaced the model's rows.
        connect(download, &QToolButton::clicked, this,
                [this, check] { Q_EMIT downloadOneRequested(check); });
        line->addWidget(download, 0, Qt::AlignVCenter);
    }
    line->addWidget(new CheckStatusBadge(check.status), 0, Qt::AlignVCenter);
    return holder;
}

// Builds the wide form: the tools above the table, inside a card. One handler serves the whole
// table and decides by column whether an activated cell asks for a download or opens the check.
QWidget *OfficeChecksList::buildTable()
{
    auto *inner = new QWidget;
    auto *column = OfficeLayouts::column(inner, 4);
    column->addWidget(buildTools());

    QTableView *table = OfficeListPage::table(
        QStringLiteral("checksTable"), m_model, 48, [this](const QModelIndex &index) {
            if (!index.isValid() || index.row() >= m_model->checks().size())
                return;
            // Copied, not referenced, since the signal or the navigation below may lead to a
            // refresh that replaces the model's list.
            const WalkaroundCheck check = m_model->checks().at(index.row());
            if (m_model->columnAt(index.column()) == OfficeChecksTableModel::Column::download) {
                Q_EMIT downloadOneRequested(check);
                return;
            }
            OfficeNavigation::go(AppRoutes::officeCheck(check.id));
        });
    // Every cell: the delegate lays the row's tint under the text as well as drawing the badges.
    table->setItemDelegate(new OfficeCheckCellDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setMinimumHeight(320);
    table->setAccessibleName(QStringLiteral("Checks"));
    table->setStyleSheet(
        QStringLiteral("QTableView { background: white; border: none; }"
                       " QTableView::item { border-bottom: 1px solid %1; padding: 0 8px; }"
                       " QTableView::item:selected { background: %2; color: %3; }"
                       " QHeaderView::section { background: white; color: %4; font-weight: 700;"
                       " border: none; border-bottom: 1px solid %1; padding: 8px; }")
            .arg(AppPalette::css(AppPalette::borderBlue), AppPalette::css(AppPalette::paleBlue),
                 AppPalette::css(AppPalette::ink), AppPalette::css(AppPalette::slate)));
    // Remembered for fitColumns and table(); until this has been set, fitColumns does nothing.
    m_table = table;
    column->addWidget(table, 1);
    return new OfficeDashboardSurfaceCard(inner, QMargins(12, 8, 12, 12));
}

void OfficeChecksList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

QWidget *OfficeChecksList::listPage() const
{
    return m_list;
}

// Gives the download column a fixed 56 pixels and shares the rest equally. It runs when the page
// reports it is shown and again on each resize, since the widths are set as plain numbers and do
// not follow the viewport by themselves.
void OfficeChecksList::fitColumns()
{
    if (!m_table)
        return;
    const int columns = m_model->columnCount();
    const bool downloads = m_options.downloads;
    const int iconWidth = downloads ? 56 : 0;
    // The bool counts as 1, taking the download column out of the division. With a viewport of
    // 1000 and 6 columns including download, each of the others gets (1000 - 56) / 5 = 188, and
    // the 4 pixels lost to rounding stay unused at the edge. The lower bound of 1 rules out a
    // division by zero.
    const int equal = (m_table->viewport()->width() - iconWidth) / std::max(1, columns - downloads);
    for (int column = 0; column < columns; ++column)
        m_table->setColumnWidth(
            column,
            m_model->columnAt(column) == OfficeChecksTableModel::Column::download ? iconWidth
                                                                                  : equal);
}

// Stacks the shortcut tiles above a list built with default options and gives the list the
// stretch, so spare height goes to it. F5 reloads only the list; the tiles are fixed.
OfficeChecksHubScreen::OfficeChecksHubScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeChecksHubScreen"));
    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 12);
    const QList<OfficeHubEntry> entries{
        {QStringLiteral("Plimsorras"), std::nullopt, AppRoutes::officeChecksPlimsorra,
         QStringLiteral("fact_check")},
        {QStringLiteral("Defects"), std::nullopt, AppRoutes::officeDefects,
         QStringLiteral("report_problem")},
        {QStringLiteral("Fuel checks"), std::nullopt, AppRoutes::officeChecksFuel,
         QStringLiteral("local_gas_station")},
        {QStringLiteral("Tread depth checks"), std::nullopt, AppRoutes::officeChecksTread,
         QStringLiteral("tire_repair")},
    };
    // As many across as fit (four in a wide window, two in a narrow one), so no tile's title is
    // squeezed to nothing.
    auto *tiles = new OfficeHubDesktopShortcutStrip(entries);
    tiles->setObjectName(QStringLiteral("checksHubTiles"));
    column->addWidget(tiles);
    m_list = new OfficeChecksList(OfficeChecksList::Options{});
    column->addWidget(m_list, 1);
    // No title of its own: the shell's header names the page, and its back control (or the
    // phone's Checks destination) leads back to the hub.
    OfficeScaffold::Options scaffold;
    scaffold.children = {page};
    scaffold.fillHeight = true;
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { m_list->refresh(); });
}

OfficeChecksHubScreen::~OfficeChecksHubScreen() = default;

// Shows the list for one kind and connects its two download signals to this screen. Whether
// downloads are offered is decided once, here, because the list passes it on to a model whose
// columns do not change afterwards.
OfficeChecksScreen::OfficeChecksScreen(SubmittedCheckKind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("officeChecksScreen"));
    OfficeChecksList::Options options;
    options.kind = kind;
    options.downloads = canDownload();
    m_list = new OfficeChecksList(std::move(options));
    connect(m_list, &OfficeChecksList::downloadOneRequested, this,
            &OfficeChecksScreen::downloadOne);
    connect(m_list, &OfficeChecksList::downloadWindowRequested, this,
            &OfficeChecksScreen::downloadWindow);
    // No title of its own: the shell's header names the page, and its back control (or the
    // phone's Checks destination) leads back to the hub.
    OfficeScaffold::Options scaffold;
    scaffold.children = {m_list};
    scaffold.fillHeight = true;
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    officeReloadOnF5(this, [this] { m_list->refresh(); });
}

OfficeChecksScreen::~OfficeChecksScreen() = default;

void OfficeChecksScreen::downloadOne(const WalkaroundCheck &check)
{
    // Asked again at the moment of the request, so the answer taken when the list was built is not
    // relied on alone.
    if (!canDownload())
        return;
    // savePdf takes its arguments by value, so the list made here lives in the coroutine's frame
    // and does not depend on the check reference once this method returns.
    platform::runDetached(savePdf({check}, OfficeChecksRules::checkFileName(check), std::nullopt),
                          QStringLiteral("plimsorra download"));
}

void OfficeChecksScreen::downloadWindow(PlimsorraDownloadWindow window)
{
    if (!canDownload())
        return;
    platform::runDetached(windowDownload(window), QStringLiteral("plimsorras download"));
}

// Selects from the checks already loaded instead of fetching again, so the PDF covers what the
// list last read. With a reload under way loadedChecks throws, and the user gets the failure
// message. Both early exits emit downloadFinished themselves, because savePdf is not reached. The
// parameter is called span so that window() can still be called for the message.
QCoro::Task<> OfficeChecksScreen::windowDownload(PlimsorraDownloadWindow span)
{
    QList<WalkaroundCheck> inWindow;
    try {
        inWindow = PlimsorraCheckPdf::inWindow(m_list->loadedChecks(), span);
    } catch (const std::exception &error) {
        qCInfo(lcOfficeChecks).noquote() << "Window not read:" << platform::logSummaryOf(error);
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Unable to download the plimsorras."));
        Q_EMIT downloadFinished();
        co_return;
    }
    if (inWindow.isEmpty()) {
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("No plimsorras in the ")
                                               + OfficeChecksRules::windowLabel(span).toLower()
                                               + QLatin1Char('.'));
        Q_EMIT downloadFinished();
        co_return;
    }
    co_await savePdf(std::move(inWindow), OfficeChecksRules::windowFileName(span),
                     OfficeChecksRules::windowLabel(span));
}

// Works in three steps: find the workplace name for the title, build the PDF, then export it.
// Later steps run even if the name could not be read. The outcome is gathered in message and shown
// at the end, once it is known that the screen still exists.
QCoro::Task<> OfficeChecksScreen::savePdf(QList<WalkaroundCheck> checks, QString fileName,
                                          std::optional<QString> periodLabel)
{
    // The flag is tested and set with no suspension in between, so a second press during a save
    // returns here. That return, like the one for an empty list, shows no message and emits no
    // downloadFinished.
    if (m_saving || checks.isEmpty())
        co_return;
    QPointer<OfficeChecksScreen> self(this);
    m_saving = true;
    QString title;
    try {
        if (!m_companyService)
            m_companyService = std::make_unique<CompanyService>();
        const Company company = co_await m_companyService->getCurrentCompany();
        title = company.name.trimmed();
    } catch (const std::exception &error) {
        qCInfo(lcOfficeChecks).noquote()
            << "Workplace name unavailable:" << platform::logSummaryOf(error);
    }
    // Reached with an empty title both when the lookup failed and when the name was blank after
    // trimming; either way the PDF gets this fixed title, because a missing name is no reason to
    // refuse the download.
    if (title.isEmpty())
        title = QStringLiteral("PlimSorra");
    std::optional<QString> message;
    try {
        QByteArray bytes = co_await PlimsorraCheckPdf::build(std::move(checks), title, periodLabel);
        const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
        const QString path = co_await exporter->exportBytes(std::move(bytes), fileName,
                                                            QStringLiteral("application/pdf"));
        message = QStringLiteral("Saved ") + path;
    } catch (const ReportExportCancelled &) {
    } catch (const std::exception &error) {
        qCWarning(lcOfficeChecks).noquote()
            << "Plimsorra not saved:" << platform::logSummaryOf(error);
        message = QStringLiteral("Unable to download the plimsorra.");
    }
    // The screen may have been closed while the PDF was being built or saved; from here on members
    // are used, so the coroutine stops if it is gone. The export itself has ended by this point.
    if (!self)
        co_return;
    // Cleared before the signal goes out, so a listener that starts another download straight away
    // is not turned back by the check at the top.
    m_saving = false;
    if (message)
        platform::ui::showTransientMessage(window(), *message);
    Q_EMIT downloadFinished();
}
