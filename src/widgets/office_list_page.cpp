/*
 * Shows either a state card or a list, laid as a table, as rows in one card or as a grid of cards.
 * showList builds a whole frame when the form or grid changed or there is no list slot, and
 * otherwise refills the slot alone; a resize goes through reform, which rebuilds only while a list
 * is up. Both paths end in fillList, which puts the empty card or the entries in the slot. The
 * header is moved out of a frame before that frame is retired, so filters keep their state across
 * rebuilds.
 */
#include "widgets/office_list_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleHints>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "app/office_dashboard_layout.h"
#include "app/target_platform.h"
#include "platform/ui/retire_widget.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_tinted_row.h"
#include "widgets/surface_cards.h"

OfficeListPage::Form OfficeListPage::formFor(const QWidget *list, int width)
{
    if (!OfficeShellScope::useDesktopChrome(list))
        return Form::compact;
    if (buildTargetPlatform() == TargetPlatform::desktop)
        return Form::wide;
    // At 899 the rows are shown, at exactly 900 the table.
    return width < narrowBelowWidth ? Form::narrow : Form::wide;
}

bool OfficeListPage::inHandheldTablet(const QWidget *widget)
{
    if (!widget)
        return false;
    // A widget not yet placed in a window is its own window, so it is then judged by its own size.
    const QWidget *window = widget->window();
    return OfficeDashboardLayout::isHandheldTablet(window->width(), window->height());
}

QWidget *OfficeListPage::rowContent(const QString &name, const QString &title,
                                    const QStringList &lines, const QList<QWidget *> &trailing)
{
    // Made without a parent: whoever asks for it must lay it somewhere, as tapRow does.
    auto *content = new QWidget;
    content->setObjectName(name);
    // tapRow copies this name to the row around it, since the row is what gets tapped and focused.
    content->setAccessibleName(title);
    auto *across = new QHBoxLayout(content);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(AppSpacing::sm);
    auto *column = new QVBoxLayout;
    column->setSpacing(AppSpacing::xs);
    auto *heading = new QLabel(title);
    // A content named "order" has a label "orderTitle", and its lines all share the name
    // "orderLine".
    heading->setObjectName(name + QStringLiteral("Title"));
    OfficeFonts::apply(heading, AppType::body, AppWeight::bold, AppPalette::ink);
    heading->setWordWrap(true);
    column->addWidget(heading);
    for (const QString &text : lines) {
        if (text.isEmpty())
            continue;
        auto *line = new QLabel(text);
        line->setObjectName(name + QStringLiteral("Line"));
        OfficeFonts::apply(line, AppType::caption, AppWeight::regular, AppPalette::slate);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    // The stretch gives the text the width left by the trailing widgets. Adding the column here
    // also makes its labels children of content.
    across->addLayout(column, 1);
    for (QWidget *widget : trailing)
        across->addWidget(widget, 0, Qt::AlignVCenter);
    return content;
}

QTableView *OfficeListPage::table(const QString &name, QAbstractItemModel *model, int rowHeight,
                                  std::function<void(const QModelIndex &)> activate)
{
    auto *table = new QTableView;
    table->setObjectName(name);
    // The view does not take ownership of the model, which has to be kept alive elsewhere while
    // the table uses it.
    table->setModel(model);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (activate) {
        // This connection must copy activate, because the next one moves it away; in the other
        // order clicks would be left with a moved-from function.
        connect(table, &QTableView::clicked, table, activate);
        connect(table, &QTableView::activated, table, std::move(activate));
    }
    return table;
}

void OfficeListPage::showAllRows(QTableView *table)
{
    // Room for the sideways scroll bar whenever the columns are wider than the view, also
    // before the bar has first been shown.
    const bool sideways = table->horizontalHeader()->length() > table->viewport()->width();
    const int scrollBar = sideways || table->horizontalScrollBar()->isVisible()
        ? table->horizontalScrollBar()->sizeHint().height()
        : 0;
    // The header's own height is not known until it is first laid out; its hint is.
    const int header = std::max(table->horizontalHeader()->height(),
                                table->horizontalHeader()->sizeHint().height());
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The hidden row header still knows the sum of the row heights: a header of 40, five rows of
    // 48 and a frame of 1 give 40 + 240 + 2 = 282, plus the bar if needed. The height is fixed for
    // the rows present now, so call this again when rows or column widths change.
    table->setFixedHeight(header + table->verticalHeader()->length() + 2 * table->frameWidth()
                          + scrollBar);
}

QWidget *OfficeListPage::sidewaysCard(QWidget *table)
{
    auto *scroll = new QScrollArea;
    // The table stretches with a wide card and scrolls only once the card is narrower than the
    // table's minimum width.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(table);
    // The hint is read once, here, so the table must already hold its rows.
    scroll->setMinimumHeight(table->sizeHint().height() + 20);
    return new OfficeDashboardSurfaceCard(scroll);
}

OfficeListPage::OfficeListPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    // The page starts with nothing on it. The state is loading, so early resizes build no list
    // until showList is called.
    setObjectName(QStringLiteral("officeListPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

OfficeListPage::~OfficeListPage() = default;

void OfficeListPage::showLoading(const QString &text)
{
    // With the state no longer list, reform ignores resizes while the card is up.
    m_state = State::loading;
    auto *card = new AsyncStateCard(QStringLiteral("hourglass_empty"), text, true);
    card->setObjectName(m_options.loadingName);
    // The card keeps its own height at the top, and a header in use goes back to the page, hidden,
    // for the next list.
    replaceContent(card, false);
    Q_EMIT shown();
}

void OfficeListPage::showFailure(const QString &text)
{
    m_state = State::failed;
    auto *card = new AsyncStateCard(QStringLiteral("error_outline"), text);
    card->setObjectName(m_options.failureName);
    replaceContent(card, false);
    Q_EMIT shown();
}

void OfficeListPage::showMessage(const QString &icon, const QString &text)
{
    m_state = State::message;
    replaceContent(new AsyncStateCard(icon, text), false);
    Q_EMIT shown();
}

void OfficeListPage::setHeader(QWidget *header)
{
    // Giving the same header again must do nothing: it would otherwise be retired while still in
    // use.
    if (header == m_header)
        return;
    platform::ui::retireWidget(m_header);
    m_header = header;
    if (header) {
        // The header waits hidden as the page's child until buildFrame lays it in the column and
        // shows it.
        header->hide();
        header->setParent(this);
    }
    // The next showList lays the new header in a frame of its own.
    m_listSlot.clear();
}

void OfficeListPage::showList(int count)
{
    m_count = count;
    m_state = State::list;
    const Form form = currentForm(width());
    const bool grid = currentGrid(form);
    // The slot is null before the first list, after a state card and after a header change; each
    // of these needs a whole frame.
    if (!m_listSlot || form != m_form || grid != m_grid) {
        m_form = form;
        m_grid = grid;
        buildFrame();
    } else {
        // fillList only shows or hides a table, so one without a model has to be replaced here to
        // show the new entries.
        if (m_table && m_options.tableHoldsItsRows) {
            // The place is read while the old table is still in the slot: with an empty card at 0
            // and the table at 1, the new table goes in at 1.
            const int at = m_listSlot->indexOf(m_table);
            platform::ui::retireWidget(m_table);
            m_table = m_options.table();
            m_table->setMinimumWidth(
                std::max(m_table->minimumWidth(), m_options.tableMinimumWidth));
            m_listSlot->insertWidget(at, m_table, 1);
        }
        fillList();
    }
    Q_EMIT shown();
}

QList<QWidget *> OfficeListPage::rows() const
{
    if (!m_rowsCard)
        return {};
    // The search goes through all levels, as grid rows each sit in a card of their own. A row's
    // content must therefore not be named "listRow" itself, or it would be counted as a row.
    return m_rowsCard->findChildren<QWidget *>(QStringLiteral("listRow"));
}

void OfficeListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    reform(event->size().width());
}

void OfficeListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Without several columns there is never a grid, and the page's own resizes are enough to pick
    // the form.
    if (m_options.tabletColumns <= 1)
        return;
    // A turned tablet may keep the page's width (beside a fixed column) while its shortest side
    // changes: the window's own resizes are watched as well.
    QWidget *shownIn = window();
    // A page moved to another window drops its filter on the old one, so it follows only the
    // window it is shown in.
    if (shownIn != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = shownIn;
        // When the page is itself the window, resizeEvent already sees its resizes.
        if (shownIn != this)
            shownIn->installEventFilter(this);
    }
    // The form may have been picked before the page was in this window, so it is checked again
    // now.
    reform(width());
}

bool OfficeListPage::eventFilter(QObject *watched, QEvent *event)
{
    // A resize event comes after the window has taken its new size, so the tablet check already
    // reads the turned measures.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        reform(width());
    return QWidget::eventFilter(watched, event);
}

void OfficeListPage::reform(int ownWidth)
{
    if (m_state != State::list)
        return;
    const Form form = currentForm(ownWidth);
    const bool grid = currentGrid(form);
    // Only crossing a limit rebuilds: in the phone build's desktop frame, going from 1000 to 950
    // keeps the table, and going on to 899 changes to rows.
    if (form == m_form && grid == m_grid)
        return;
    // Both are set before buildFrame, which reads them to choose the layout.
    m_form = form;
    m_grid = grid;
    buildFrame();
    Q_EMIT shown();
}

OfficeListPage::Form OfficeListPage::currentForm(int ownWidth) const
{
    // If the measured widget is destroyed, its pointer becomes null and the list falls back to its
    // own width.
    return formFor(this, m_options.measure ? m_options.measure->width() : ownWidth);
}

bool OfficeListPage::currentGrid(Form form) const
{
    // The form is judged by the page but the grid by the window, so the grid can change while the
    // form stays compact.
    return form == Form::compact && m_options.tabletColumns > 1 && inHandheldTablet(this);
}

void OfficeListPage::replaceContent(QWidget *content, bool fills)
{
    // The header outlives the frame it sat in: it holds the page's filters and their focus.
    if (m_header && m_header->parentWidget() != this) {
        m_header->hide();
        m_header->setParent(this);
    }
    // Retired only after the header has left it; otherwise the header would go with its old frame.
    platform::ui::retireWidget(m_content);
    m_content = content;
    // A retired frame may live on for a while, so the pointers into it are cleared by hand rather
    // than left to become null on deletion.
    m_listSlot.clear();
    m_table.clear();
    m_empty.clear();
    m_rowsCard.clear();
    // Filling content takes the whole height; other content keeps its own height at the top.
    m_layout->addWidget(content, fills ? 1 : 0, fills ? Qt::Alignment() : Qt::AlignTop);
    content->show();
}

void OfficeListPage::buildFrame()
{
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("listFrame"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    QWidget *frame = column;
    // The wide form gets no scroll area here: its table takes the height left under the header.
    if (m_form != Form::wide && m_options.scrollsRows) {
        // Rows grow with the list: the header scrolls away with them rather than keeping half
        // of a phone's height.
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("listScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        column->setAutoFillBackground(false);
        scroll->setWidget(column);
        frame = scroll;
    }
    // This must come before the header, slot and table are set below, because it takes the header
    // back and clears those pointers.
    replaceContent(frame, m_form == Form::wide || m_options.scrollsRows);
    if (m_header) {
        layout->addWidget(m_header);
        m_header->show();
    }
    if (m_form == Form::narrow && m_options.narrowTools) {
        // The builder may return null, and then no tools are laid.
        if (QWidget *tools = m_options.narrowTools())
            layout->addWidget(tools);
    }
    auto *slot = new QVBoxLayout;
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(0);
    // Wide, the slot takes the spare height for the table; in the other forms the stretch added
    // below takes it, keeping the rows at the top.
    layout->addLayout(slot, m_form == Form::wide ? 1 : 0);
    m_listSlot = slot;
    // The fixed card is built once per frame and then only shown or hidden; a card from emptyState
    // is made in fillList instead.
    if (!m_options.emptyState) {
        auto *empty = new AsyncStateCard(m_options.emptyIcon, m_options.emptyText);
        empty->setObjectName(m_options.emptyName);
        m_empty = empty;
        slot->addWidget(empty, m_form == Form::wide ? 1 : 0, Qt::AlignTop);
    }
    if (m_form == Form::wide && m_options.table) {
        m_table = m_options.table();
        // The larger minimum wins: with the default 900, a table asking for 1100 keeps it and one
        // asking for 600 is raised to 900.
        m_table->setMinimumWidth(std::max(m_table->minimumWidth(), m_options.tableMinimumWidth));
        slot->addWidget(m_table, 1);
    } else {
        layout->addStretch(1);
    }
    fillList();
}

void OfficeListPage::fillList()
{
    if (!m_listSlot)
        return;
    const bool empty = m_count <= 0;
    // The builder's card is replaced at each fill, so it can follow the page's filters. A null
    // from the builder leaves the slot without a card.
    if (m_options.emptyState) {
        platform::ui::retireWidget(m_empty);
        m_empty = empty ? m_options.emptyState() : nullptr;
        if (m_empty) {
            // Index 0 puts the card before a table already in the slot.
            m_listSlot->insertWidget(0, m_empty, m_form == Form::wide ? 1 : 0, Qt::AlignTop);
            m_empty->show();
        }
    } else if (m_empty) {
        m_empty->setVisible(empty);
    }
    // The table shows its entries by itself, so only its visibility depends on the count, and no
    // row widgets are made.
    if (m_form == Form::wide) {
        if (m_table)
            m_table->setVisible(!empty);
        return;
    }
    // Rows carry the index they were built with, so all of them are rebuilt at each fill rather
    // than updated in place.
    platform::ui::retireWidget(m_rowsCard);
    m_rowsCard = empty ? nullptr : (m_grid ? buildGrid() : buildRows());
    if (m_rowsCard) {
        m_listSlot->addWidget(m_rowsCard);
        m_rowsCard->show();
    }
}

OfficeTintedTapRow *OfficeListPage::tapRow(int index)
{
    const QColor tint = m_options.tint ? m_options.tint(index) : QColor();
    const std::optional<QColor> former
        = m_options.formerTint ? m_options.formerTint(index) : std::nullopt;
    // The row is created on its former tint and only then given the present one, so that it has
    // something to change from. With no former tint the two are equal.
    auto *row = new OfficeTintedTapRow(former.value_or(tint));
    row->setTint(tint);
    row->setObjectName(QStringLiteral("listRow"));
    if (!m_options.open) {
        // A row that opens nothing shows no pointing hand and is skipped by the keyboard; buttons
        // within its content still work.
        row->setCursor(Qt::ArrowCursor);
        row->setFocusPolicy(Qt::NoFocus);
    }
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    if (m_options.row) {
        // A null content leaves the row empty, but it is still laid and can be tapped.
        if (QWidget *content = m_options.row(index)) {
            rowLayout->addWidget(content);
            row->setAccessibleName(content->accessibleName());
        }
    }
    if (m_options.longPress)
        watchLongPress(row, index);
    // The index is captured now, so the page must call showList again when its entries change
    // order, or a tap would open another entry.
    connect(row, &QAbstractButton::clicked, this, [this, row, index] {
        // The release that ends a long press is not also a tap.
        if (row->property("heldLong").toBool())
            return;
        if (m_options.open)
            m_options.open(index);
    });
    return row;
}

QWidget *OfficeListPage::buildRows()
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    column->setSpacing(0);
    for (int index = 0; index < m_count; ++index) {
        OfficeTintedTapRow *row = tapRow(index);
        // Each row but the last has a rule under it: of three rows, 0 and 1 have one and 2 has
        // none.
        row->setBottomRule(index + 1 < m_count);
        column->addWidget(row);
    }
    // Without card margins a row's tint and tap area reach the card's sides.
    auto *card = new OfficeDashboardSurfaceCard(holder, QMargins(0, 0, 0, 0));
    card->setObjectName(QStringLiteral("listRowsCard"));
    return card;
}

QWidget *OfficeListPage::buildGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("listGrid"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(AppSpacing::md);
    // currentGrid allows a grid only above one column, so the division below never has a zero
    // divisor.
    const int columns = m_options.tabletColumns;
    // Equal stretches share the spare width evenly between the columns.
    for (int column = 0; column < columns; ++column)
        cells->setColumnStretch(column, 1);
    for (int index = 0; index < m_count; ++index) {
        // Each entry on a surface of its own, the row filling it: its tap reaches every corner.
        // A card as tall as its neighbour keeps its lines at the top rather than spread apart.
        OfficeTintedTapRow *row = tapRow(index);
        if (auto *rowLayout = qobject_cast<QVBoxLayout *>(row->layout()))
            rowLayout->addStretch(1);
        auto *card = new OfficeDashboardSurfaceCard(row, QMargins(0, 4, 0, 4));
        card->setObjectName(QStringLiteral("listGridCard"));
        // Entries fill the grid row by row: with two columns, index 3 goes to row 1, column 1, and
        // a fifth entry (index 4) starts row 2.
        cells->addWidget(card, index / columns, index % columns);
    }
    return grid;
}

void OfficeListPage::watchLongPress(QAbstractButton *row, int index)
{
    // The timer belongs to the row and goes with it, so its timeout cannot reach a deleted row.
    auto *hold = new QTimer(row);
    hold->setSingleShot(true);
    hold->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(row, &QAbstractButton::pressed, hold, [row, hold] {
        // Each press clears the mark of an earlier hold; otherwise the tap after a long press
        // would be ignored.
        row->setProperty("heldLong", false);
        hold->start();
    });
    // A release before the interval is over stops the timer, and the press stays an ordinary tap.
    connect(row, &QAbstractButton::released, hold, &QTimer::stop);
    connect(hold, &QTimer::timeout, this, [this, row, index] {
        if (!row->isDown())
            return;
        // Marked before the callback runs, as the release may arrive while it is still at work.
        // The button sends released before clicked, and the mark lasts until the next press, so
        // the click handler in tapRow still finds it.
        row->setProperty("heldLong", true);
        if (m_options.longPress)
            m_options.longPress(index);
    });
}
