/*
 * Builds the widgets the maintenance admin pages are put together from. A page is laid out by
 * layListPage, which returns the list that showLoad later switches between loading, failure and
 * entries. A table is built header first: the constructor lays the titles as a row, addRow appends
 * lines under the same columns, and inScroll or inCard wraps the result for display. The wrapping
 * measures the table's height once, so the rows have to be in before it. Header and rows share one
 * routine for laying cells, which keeps their columns in line.
 */
#include "screens/office/maintenance/maintenance_admin_chrome.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/plain_tool_tip.h"
#include "screens/office/office_scaffold.h"
#include "widgets/elided_label.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_header.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace MaintenanceAdminChrome {

QWidget *headline(const QString &title, const QString &subtitle, const QWidget *host)
{
    auto *headline
        = new OfficeHubPremiumHeadline(title, subtitle, OfficeShellScope::useOnBrandChrome(host));
    // Looked up by object name among the headline's descendants; when nothing carries that name,
    // the headline is returned as it was built.
    if (auto *label = headline->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")))
        label->setObjectName(QStringLiteral("pageTitleLabel"));
    return headline;
}

QToolButton *iconButton(const QString &icon, const QString &tooltip, const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setToolTip(tooltip);
    // The button shows an icon and no text, so the tooltip doubles as the name a screen reader
    // speaks.
    button->setAccessibleName(tooltip);
    button->setIcon(MaterialIcons::icon(icon, 22, AppPalette::slate));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    return button;
}

QToolButton *refreshButton(QWidget *page, const QString &objectName, std::function<void()> reload)
{
    QToolButton *button
        = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), objectName);
    // With the page as context the connection ends when the page is destroyed, so a late click
    // can't reach it. This line copies reload and the next moves it away, so the two can't change
    // places.
    QObject::connect(button, &QToolButton::clicked, page, reload);
    officeReloadOnF5(page, std::move(reload));
    return button;
}

OfficeListPage *layListPage(QWidget *page, QList<QWidget *> above, OfficeListPage::Options list)
{
    // Set whatever the caller passed: the list must not scroll inside the page's own scrolling
    // column.
    list.scrollsRows = false;
    auto *listPage = new OfficeListPage(std::move(list));
    auto *content = new QWidget;
    QVBoxLayout *column = OfficeLayouts::column(content);
    column->addWidget(listPage);
    // Takes up the spare height, so a short list stays at the top instead of being spread down the
    // page.
    column->addStretch(1);
    OfficeScaffold::Options scaffold;
    scaffold.showsBack = true;
    scaffold.children = std::move(above);
    scaffold.children.append(content);
    OfficeLayouts::column(page)->addWidget(new OfficeScaffold(std::move(scaffold)));
    return listPage;
}

void showLoad(OfficeListPage *list, bool loading, const std::optional<QString> &failure,
              std::optional<qsizetype> entries, const QString &loadingText,
              const QString &fallbackFailure)
{
    // Loading wins over a failure, and a failure over a count. Zero entries still go to showList;
    // only a missing count without a failure brings up the fallback text. A failure holding an
    // empty string is shown as that empty string.
    if (loading)
        list->showLoading(loadingText);
    else if (failure || !entries)
        list->showFailure(failure.value_or(fallbackFailure));
    else
        list->showList(int(*entries));
}

QToolButton *menuButton(const QString &tooltip, const QString &objectName, QMenu **menu)
{
    QToolButton *button = iconButton(QStringLiteral("more_vert"), tooltip, objectName);
    // The menu opens on the press itself, so callers act on the menu's actions rather than on the
    // button's clicks.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    *menu = new QMenu(button);
    (*menu)->setObjectName(objectName + QStringLiteral("Menu"));
    // QToolButton doesn't take ownership in setMenu; the menu lives as long as the button because
    // the button is its parent. The caller's pointer only borrows it.
    button->setMenu(*menu);
    return button;
}

QLabel *cellText(const QString &text, bool bold, const QColor &color)
{
    // A name longer than its column ends in "…" and shows whole as the tooltip.
    auto *label = new ElidedLabel(text);
    const QColor shown = color.isValid() ? color : AppPalette::ink;
    OfficeFonts::apply(label, 14, bold ? AppWeight::bold : AppWeight::regular, shown);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(shown)));
    // Ignored lets the cell shrink below its text's width, and it is also the mark by which
    // maintenanceAdminLayCells tells a text from a badge or button.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace MaintenanceAdminChrome

namespace {

// Lays the cells in the columns' shares; a fixed column keeps its width.
void maintenanceAdminLayCells(QHBoxLayout *line,
                              const QList<MaintenanceAdminChrome::Column> &columns,
                              const QList<QWidget *> &cells)
{
    // Cells and columns are paired by position up to the shorter list, so a row needs one cell per
    // column to line up with the header.
    for (qsizetype index = 0; index < cells.size() && index < columns.size(); ++index) {
        QWidget *cell = cells.at(index);
        const MaintenanceAdminChrome::Column &column = columns.at(index);
        if (column.fixedWidth > 0) {
            auto *holder = new QWidget;
            holder->setFixedWidth(column.fixedWidth);
            auto *inner = OfficeLayouts::row(holder);
            inner->addWidget(cell, 0, Qt::AlignLeft | Qt::AlignVCenter);
            line->addWidget(holder, 0);
        } else {
            auto *holder = new QWidget;
            // Ignoring the content's width leaves the stretch alone to decide. Each row is a
            // layout of its own, so this is what lines them up: stretches 2 and 1 sharing 300
            // pixels give 200 and 100 in every row, however long the texts.
            holder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto *inner = OfficeLayouts::row(holder);
            // Texts take the column's width; a badge or a button keeps its size at the start.
            if (cell->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) {
                inner->addWidget(cell, 1, Qt::AlignVCenter);
            } else {
                inner->addWidget(cell, 0, Qt::AlignVCenter);
                inner->addStretch(1);
            }
            line->addWidget(holder, column.stretch);
        }
    }
}

} // namespace

MaintenanceAdminTableRow::MaintenanceAdminTableRow(
    const QList<MaintenanceAdminChrome::Column> &columns, const QList<QWidget *> &cells,
    QColor tint, bool bottomRule, QWidget *parent)
    : QFrame(parent)
    , m_tint(tint)
    , m_bottomRule(bottomRule)
{
    setObjectName(QStringLiteral("maintenanceAdminRow"));
    auto *line = new QHBoxLayout(this);
    // The same for header and rows: a row with other margins or spacing would have a different
    // width to share out, and its columns would drift.
    line->setContentsMargins(AppSpacing::md, 10, AppSpacing::md, 10);
    line->setSpacing(AppSpacing::md);
    maintenanceAdminLayCells(line, columns, cells);
}

MaintenanceAdminTableRow::~MaintenanceAdminTableRow() = default;

void MaintenanceAdminTableRow::paintEvent(QPaintEvent *event)
{
    // The frame comes first, the tint over it and the rule over the tint. Child widgets paint
    // after this, so the cells stay on top.
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (m_tint.isValid())
        painter.fillRect(rect(), m_tint);
    if (m_bottomRule)
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppPalette::rule);
}

MaintenanceAdminTable::MaintenanceAdminTable(QList<MaintenanceAdminChrome::Column> columns,
                                             int minimumWidth, QWidget *parent)
    : QWidget(parent)
    , m_columns(std::move(columns))
{
    setObjectName(QStringLiteral("maintenanceAdminTable"));
    // Matched by the style sheet in inScroll, which makes the table's background transparent; the
    // two names must stay the same.
    setProperty("adminTable", true);
    // In a narrower area the table keeps this width and scrolls sideways instead of squeezing its
    // columns.
    setMinimumWidth(minimumWidth);
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    QList<QWidget *> titles;
    for (const MaintenanceAdminChrome::Column &column : m_columns) {
        QLabel *title = MaintenanceAdminChrome::cellText(column.title, true, AppPalette::slate);
        title->setObjectName(QStringLiteral("maintenanceAdminHeader"));
        titles.append(title);
    }
    // The header has no tint and always a rule, so it is set off even from an empty table.
    m_rows->addWidget(new MaintenanceAdminTableRow(m_columns, titles, {}, true));
}

MaintenanceAdminTable::~MaintenanceAdminTable() = default;

MaintenanceAdminTableRow *MaintenanceAdminTable::addRow(const QList<QWidget *> &cells, QColor tint,
                                                        bool last)
{
    // The table doesn't work out which row is last; a row keeps the rule it was given when more
    // are added after it.
    auto *row = new MaintenanceAdminTableRow(m_columns, cells, tint, !last);
    m_rows->addWidget(row);
    return row;
}

QWidget *MaintenanceAdminTable::inCard()
{
    return new OfficeDashboardSurfaceCard(inScroll(), QMargins(8, 8, 8, 8));
}

QWidget *MaintenanceAdminTable::inScroll()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("maintenanceAdminTableScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QWidget#qt_scrollarea_viewport, "
                       "QWidget[adminTable=\"true\"] { background: transparent; }"));
    // The scroll area owns the table from here on, so a table is wrapped once, by either inScroll
    // or inCard.
    scroll->setWidget(this);
    // The page scrolls as one: the area is as tall as the table.
    scroll->setMinimumHeight(sizeHint().height() + 16);
    return scroll;
}
