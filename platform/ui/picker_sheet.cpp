/*
 * Asks the user for one choice, a date or a time through a panel at the bottom of the host's
 * window, and decides which kind of picker the process uses. Each of the three coroutines at the
 * end builds a PickerSheet, fills its body(), opens it with openAndAwait and reads the answer from
 * the sheet's widgets or a shared slot once it closes. A missing host, a dismissed sheet or a
 * sheet destroyed while waiting gives std::nullopt. The sheet is a child of the window and can
 * vanish during the wait, so it is held in a QPointer and tested before its widgets are read.
 */
#include "platform/ui/picker_sheet.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace platform::ui {

namespace {

// The source used until setPickerFormSource names another, and again when it is given null.
PickerForm desktopPickers()
{
    return PickerForm::desktop;
}

// Returns a reference to the stored function pointer, so the same accessor serves for reading and
// for replacing it. The pointer is never null: it starts at desktopPickers, and
// setPickerFormSource swaps null for that same function.
PickerForm (*&pickerFormSource())()
{
    // A function-local static is initialised on first use, so the source can be asked or set at
    // any point of start-up, whatever the order of other globals.
    static PickerForm (*source)() = &desktopPickers;
    return source;
}

// The theme's colours, drawn by the sheet itself so it looks the same whether or not the
// application's style sheet is loaded (tests, the start-up failure screen).
constexpr auto kSheetStyle
    = "QDialog#pickerSheet { background: transparent; }"
      "QFrame#pickerSheetPanel { background: white; border-top-left-radius: 20px;"
      " border-top-right-radius: 20px; }"
      "QFrame#pickerSheetHandle { background: #D6EAF2; border-radius: 2px; }"
      "QLabel#pickerSheetTitle { color: #1F2937; font-size: 18px; font-weight: 600; }"
      "QLabel#pickerSheetHelpLabel { color: #6B7280; font-size: 14px; }"
      "QScrollArea, QScrollArea > QWidget > QWidget { background: white; border: none; }"
      "QPushButton#pickerSheetOption { background: transparent; color: #1F2937; border: none;"
      " border-bottom: 1px solid #D6EAF2; border-radius: 0; min-height: 52px; padding: 0 20px;"
      " text-align: left; font-size: 16px; font-weight: 400; }"
      "QPushButton#pickerSheetOption:checked { color: #1E88C7; font-weight: 700;"
      " background: rgba(30, 136, 199, 0.08); }"
      "QLabel#pickerSheetCurrentMark { color: #1E88C7; font-size: 18px; font-weight: 700;"
      " background: transparent; }"
      "QToolButton#pickerSheetDay { background: transparent; color: #1F2937; border: none;"
      " border-radius: 22px; min-width: 44px; min-height: 44px; font-size: 15px; }"
      "QToolButton#pickerSheetDay:checked { background: #1E88C7; color: white;"
      " font-weight: 700; }"
      "QToolButton#pickerSheetDay:disabled { color: #9CA3AF; }"
      "QToolButton#pickerSheetPreviousMonthButton, QToolButton#pickerSheetNextMonthButton {"
      " background: transparent; color: #1E88C7; border: none; min-width: 48px;"
      " min-height: 48px; font-size: 22px; font-weight: 700; }"
      "QToolButton#pickerSheetPreviousMonthButton:disabled,"
      " QToolButton#pickerSheetNextMonthButton:disabled { color: #D6EAF2; }"
      "QLabel#pickerSheetMonthLabel { color: #1F2937; font-size: 16px; font-weight: 600; }"
      "QLabel#pickerSheetWeekday { color: #6B7280; font-size: 13px; }"
      "QListWidget { background: white; color: #1F2937; border: 1px solid #D6EAF2;"
      " border-radius: 12px; font-size: 20px; outline: none; }"
      "QListWidget::item { min-height: 48px; }"
      "QListWidget::item:selected { background: rgba(30, 136, 199, 0.12); color: #1E88C7; }"
      "QPushButton#pickerSheetCancelButton { background: transparent; color: #1E88C7;"
      " border: none; font-weight: 600; min-height: 48px; padding: 0 16px; }"
      "QPushButton#pickerSheetConfirmButton { background: #1E88C7; color: white; border: none;"
      " border-radius: 8px; font-weight: 600; min-height: 48px; padding: 0 24px; }"
      "QScrollBar:vertical { background: transparent; width: 4px; margin: 0; }"
      "QScrollBar::handle:vertical { background: rgba(31, 41, 55, 0.35); border-radius: 2px;"
      " min-height: 32px; }"
      "QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }"
      "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }";

// A scroll area that asks for its whole content's height, so the sheet grows with a short list
// and scrolls only once the window's share is reached.
class PickerSheetScroll final : public QScrollArea
{
public:
    // Adds the frame's width on both sides to the content's own hint. coverWindow reads this
    // through the panel's layout when it works out the wanted height; an area without content
    // falls back to the ordinary hint.
    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (content == nullptr)
            return QScrollArea::sizeHint();
        return content->sizeHint() + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

// Wraps the content so that it can scroll vertically. The scroll area takes ownership of the
// content through setWidget.
QScrollArea *sheetScroll(QWidget *content)
{
    auto *scroll = new PickerSheetScroll;
    scroll->setObjectName(QStringLiteral("pickerSheetScrollArea"));
    // The content follows the viewport's width, so rows stretch across the sheet and no horizontal
    // bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// Cancel and the confirming action, at the sheet's foot.
void addSheetButtons(PickerSheet *sheet, const QString &confirmLabel)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("pickerSheetCancelButton"));
    // Push buttons in a dialog are auto-default unless told otherwise. Without this, Cancel would
    // become the default button while it has the focus and take that role from the confirming
    // button.
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    row->addWidget(cancel);
    auto *confirm = new QPushButton(confirmLabel);
    confirm->setObjectName(QStringLiteral("pickerSheetConfirmButton"));
    confirm->setDefault(true);
    QObject::connect(confirm, &QPushButton::clicked, sheet, &QDialog::accept);
    row->addWidget(confirm);
    sheet->body()->addLayout(row);
}

// An empty text adds no label at all, so the body's spacing leaves no gap for it. The text is
// shown as plain text, so markup in it appears literally.
void addHelpText(PickerSheet *sheet, const QString &helpText)
{
    if (helpText.isEmpty())
        return;
    auto *help = new QLabel(helpText);
    help->setObjectName(QStringLiteral("pickerSheetHelpLabel"));
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    sheet->body()->addWidget(help);
}

// A month of days, Monday first, without week numbers: a tap selects a day within the bounds.
class PickerSheetMonth final : public QWidget
{
public:
    // Needs a valid selected date, because the month first shown is derived from it;
    // pickDateInSheet also clamps it to the bounds beforehand. Invalid first or last dates mean no
    // bound on that side. The buttons are created once here, and showDays refills them for each
    // month.
    PickerSheetMonth(QDate first, QDate last, QDate selected)
        : m_first(first)
        , m_last(last)
        , m_selected(selected)
        , m_month(selected.year(), selected.month(), 1)
    {
        setObjectName(QStringLiteral("pickerSheetMonth"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto *header = new QHBoxLayout;
        m_previous = new QToolButton;
        m_previous->setObjectName(QStringLiteral("pickerSheetPreviousMonthButton"));
        m_previous->setText(QStringLiteral("‹"));
        m_previous->setAccessibleName(QStringLiteral("Previous month"));
        QObject::connect(m_previous, &QToolButton::clicked, this, [this] { showMonth(-1); });
        header->addWidget(m_previous);
        m_title = new QLabel;
        m_title->setObjectName(QStringLiteral("pickerSheetMonthLabel"));
        m_title->setAlignment(Qt::AlignCenter);
        header->addWidget(m_title, 1);
        m_next = new QToolButton;
        m_next->setObjectName(QStringLiteral("pickerSheetNextMonthButton"));
        m_next->setText(QStringLiteral("›"));
        m_next->setAccessibleName(QStringLiteral("Next month"));
        QObject::connect(m_next, &QToolButton::clicked, this, [this] { showMonth(1); });
        header->addWidget(m_next);
        layout->addLayout(header);

        auto *grid = new QGridLayout;
        grid->setSpacing(2);
        const QStringList weekdays{QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                                   QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S"),
                                   QStringLiteral("S")};
        for (int column = 0; column < weekdays.size(); ++column) {
            auto *weekday = new QLabel(weekdays.at(column));
            weekday->setObjectName(QStringLiteral("pickerSheetWeekday"));
            weekday->setAlignment(Qt::AlignCenter);
            grid->addWidget(weekday, 0, column);
        }
        // Six weeks of seven days hold any month: a 31-day month that starts on a Sunday has 6
        // blank cells before it and so needs 37, more than five rows offer.
        for (int cell = 0; cell < 42; ++cell) {
            auto *day = new QToolButton;
            day->setObjectName(QStringLiteral("pickerSheetDay"));
            day->setCheckable(true);
            // The checked state is set by showDays from m_selected alone, not by the buttons among
            // themselves.
            day->setAutoExclusive(false);
            day->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // The date is read from the button at the moment of the click, because the same button
            // stands for different dates as the month changes. Blank cells are disabled and cannot
            // send an empty date. Calling showDays afterwards clears the former day's mark and
            // restores the check that a tap on the already selected day has just toggled off.
            QObject::connect(day, &QToolButton::clicked, this, [this, day] {
                m_selected = day->property("date").toDate();
                showDays();
            });
            // Row 0 holds the weekday letters, so days start at row 1: cell 8 lands in row 2,
            // column 1, a Tuesday.
            grid->addWidget(day, 1 + cell / 7, cell % 7);
            m_days.append(day);
        }
        layout->addLayout(grid);
        showDays();
    }

    // The last day tapped, or the initial one if none was. It may lie in a month other than the
    // one on view.
    QDate selected() const { return m_selected; }

private:
    // Moves the view only and leaves m_selected alone. It does not check the bounds itself;
    // showDays disables the arrow that would lead to a month wholly outside them.
    void showMonth(int step)
    {
        m_month = m_month.addMonths(step);
        showDays();
    }

    // Redraws title, cells and arrows from m_month, m_selected and the bounds. It must run after
    // any change to the month or the selection, as nothing else brings the buttons up to date.
    void showDays()
    {
        m_title->setText(m_month.toString(QStringLiteral("MMMM yyyy")));
        // Steps back to the Monday on or before the first of the month. Qt numbers Monday 1 to
        // Sunday 7, so a month starting on a Wednesday (3) goes back 2 days and one starting on a
        // Monday goes back none.
        const QDate firstShown = m_month.addDays(1 - m_month.dayOfWeek());
        for (int cell = 0; cell < m_days.size(); ++cell) {
            QToolButton *day = m_days.at(cell);
            const QDate date = firstShown.addDays(cell);
            // Comparing the month number without the year is enough, as 42 consecutive days cannot
            // reach the same month of another year.
            const bool inMonth = date.month() == m_month.month();
            day->setText(inMonth ? QString::number(date.day()) : QString());
            // An empty QVariant removes the date left from the month shown before.
            day->setProperty("date", inMonth ? QVariant(date) : QVariant());
            day->setEnabled(inMonth && inBounds(date));
            day->setChecked(inMonth && date == m_selected);
            day->setAccessibleName(inMonth ? date.toString(QStringLiteral("d MMMM yyyy"))
                                           : QString());
        }
        // m_month is the first of its month, so it is later than m_first only when the bound lies
        // in an earlier month. With a first day of the 15th, the arrow is off in that same month,
        // since the 1st is not after the 15th.
        m_previous->setEnabled(!m_first.isValid() || m_month > m_first);
        // The next month is open if its first day is within the bound: with a last day of 31
        // March, March compares 1 April and stops there, while a last day of 1 April still lets
        // April be shown.
        m_next->setEnabled(!m_last.isValid() || m_month.addMonths(1) <= m_last);
    }

    // Both bounds are inclusive, and an invalid one leaves its side open.
    bool inBounds(QDate date) const
    {
        return (!m_first.isValid() || date >= m_first) && (!m_last.isValid() || date <= m_last);
    }

    QDate m_first;
    QDate m_last;
    QDate m_selected;
    // Kept on the first day of the month shown; the arrow checks and the grid's starting day rely
    // on that.
    QDate m_month;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_title = nullptr;
    // In cell order, left to right and then down, so the index is also the number of days after
    // the first date in the grid.
    QList<QToolButton *> m_days;
};

// A row of a choice sheet. The arrows walk the rows (the list scrolling along) and Return or
// Enter chooses the row that has the focus, as Space and a tap do.
class PickerSheetOption final : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    // Handled here because the rows are not auto-default buttons, so QPushButton would not treat
    // Return as a click. Keys not taken here go on to the base class, which handles Space.
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on the number pad arrives with KeypadModifier set, so it has to be allowed
            // alongside no modifier. Combinations such as Ctrl+Return are left to the base class.
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                // Shows the row pressed and clicks it a moment later, so the clicked handler that
                // closes the sheet runs after this key event has returned.
                animateClick();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (moveFocus(event->key() == Qt::Key_Down ? 1 : -1)) {
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
        QPushButton::keyPressEvent(event);
    }

private:
    // Returns whether the key was dealt with, not whether the focus moved. At either end it
    // returns true with the focus unchanged, so the arrow is not passed to the base class, which
    // could move the focus elsewhere.
    bool moveFocus(int step)
    {
        QWidget *rows = parentWidget();
        if (rows == nullptr)
            return false;
        // Direct children come in the order they were created, which chooseInSheet makes the same
        // as their order on screen.
        const QList<PickerSheetOption *> options
            = rows->findChildren<PickerSheetOption *>(Qt::FindDirectChildrenOnly);
        // Up on the first row gives 0 - 1 = -1 and Down on the last gives the row count; both are
        // caught below.
        const qsizetype next = options.indexOf(this) + step;
        if (next < 0 || next >= options.size())
            return true;
        PickerSheetOption *target = options.at(next);
        target->setFocus(Qt::TabFocusReason);
        // The rows sit in the scroll area's viewport rather than directly in the area, so the
        // search climbs the parents until it meets one.
        for (QWidget *up = rows->parentWidget(); up != nullptr; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(target, 0, 0);
                break;
            }
        }
        return true;
    }
};

// Lists the values 0 to count - 1 in order, so a row's number is its value. pickTimeInSheet
// depends on this when it reads currentRow as the hour or minute.
QListWidget *timeColumn(const char *name, const QString &label, int count, int current)
{
    auto *list = new QListWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setAccessibleName(label);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int value = 0; value < count; ++value) {
        // Pads to two digits in base 10: 7 becomes "07".
        auto *item = new QListWidgetItem(QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(0, 48));
        list->addItem(item);
    }
    list->setCurrentRow(current);
    // Five rows of 48 pixels plus the 1-pixel border that the sheet's style draws at top and
    // bottom: 242. The odd number of rows lets the current one stand in the middle.
    list->setFixedHeight(48 * 5 + 2);
    return list;
}

} // namespace

// Calls the source anew each time and keeps no result, so a changed answer applies to the next
// picker opened.
PickerForm pickerForm()
{
    return pickerFormSource()();
}

// Null restores the desktop form.
void setPickerFormSource(PickerForm (*source)())
{
    pickerFormSource() = source != nullptr ? source : &desktopPickers;
}

// The parent is the host's window, not the host, so that the sheet can cover the whole window. A
// null host leaves both the parent and m_window null, and coverWindow then does nothing.
PickerSheet::PickerSheet(QWidget *host, const QString &title)
    : QDialog(host != nullptr ? host->window() : nullptr)
    , m_window(host != nullptr ? host->window() : nullptr)
{
    // A layer of the window, not a window: it cannot open off-screen or outside the window.
    setWindowFlags(Qt::Widget);
    setObjectName(QStringLiteral("pickerSheet"));
    setWindowTitle(title);
    setFocusPolicy(Qt::StrongFocus);
    setStyleSheet(QString::fromLatin1(kSheetStyle));

    // The sheet itself has no layout that would place the panel; coverWindow sets the panel's
    // geometry by hand.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("pickerSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(16, 8, 16, 16);
    layout->setSpacing(12);
    auto *handle = new QFrame;
    handle->setObjectName(QStringLiteral("pickerSheetHandle"));
    handle->setFixedSize(32, 4);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto *heading = new QLabel(title);
        heading->setObjectName(QStringLiteral("pickerSheetTitle"));
        heading->setTextFormat(Qt::PlainText);
        heading->setWordWrap(true);
        layout->addWidget(heading);
    }
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    layout->addLayout(m_body, 1);

    if (m_window != nullptr)
        m_window->installEventFilter(this);
    // A page that closes takes its question along, as the page's own dialogs do.
    if (host != nullptr && host != m_window) {
        // As the window's child, the sheet would outlive a host that is only a page in it. It
        // disappears at once and is deleted when control returns to the event loop. A host that is
        // the window itself needs no such link, since destroying a parent destroys its children.
        connect(host, &QObject::destroyed, this, [this] {
            hide();
            deleteLater();
        });
    }
}

PickerSheet::~PickerSheet() = default;

// Follows the window's size while the sheet is open; a resize while it is hidden needs nothing, as
// showEvent fits it again. The event is only observed and still reaches the window.
bool PickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize && isVisible())
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

// QDialog's own handling comes first because it may position the dialog, and coverWindow must have
// the last word on geometry. A child given the focus before showing, such as the current row of a
// choice, keeps it; otherwise the sheet takes it, so that Escape reaches the dialog and not the
// page behind.
void PickerSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    coverWindow();
    raise();
    if (focusWidget() == nullptr || !isAncestorOf(focusWidget()))
        setFocus(Qt::PopupFocusReason);
}

void PickerSheet::mousePressEvent(QMouseEvent *event)
{
    // Only a tap on the dimmed page dismisses; one on the panel's margins does nothing.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        reject();
    // Accepted in either case, because an ignored press would be passed on to the parent, the
    // window under the sheet.
    event->accept();
}

void PickerSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An alpha of 0x66 is 102 of 255, which dims the page by 40 %.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

// Fits the sheet to the window and the panel to its bottom edge. In a window of 800 by 600 the
// panel is 560 wide and starts at x = 120; content wanting 700 is cut to 600 * 0.86 = 516, so the
// panel starts at y = 84. In a window 360 wide it spans the full width from x = 0.
void PickerSheet::coverWindow()
{
    if (m_window == nullptr)
        return;
    setGeometry(m_window->rect());
    const int width = qMin(m_window->width(), maxPanelWidth);
    QLayout *layout = m_panel->layout();
    // Wrapped labels grow taller as the panel gets narrower, so the height is asked for the width
    // just chosen where the layout supports that.
    const int wanted
        = layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
    const int height = qMin(wanted, static_cast<int>(m_window->height() * maxHeightShare));
    m_panel->setGeometry((m_window->width() - width) / 2, m_window->height() - height, width,
                         height);
    // Lays out the panel now rather than on a later event, since the scrolling below depends on
    // the lists' sizes.
    layout->activate();
    // A list opens on its current entry, which it can find only once it has its size.
    for (QListWidget *list : m_panel->findChildren<QListWidget *>()) {
        if (list->currentItem() != nullptr)
            list->scrollToItem(list->currentItem(), QAbstractItemView::PositionAtCenter);
    }
}

// Accepting happens by a tap on a row, so there are no confirming buttons. A current index outside
// the options, such as -1, simply leaves no row marked.
QCoro::Task<std::optional<int>> chooseInSheet(QPointer<QWidget> host, SheetChoiceRequest request)
{
    if (host.isNull())
        co_return std::nullopt;
    QPointer<PickerSheet> sheet(new PickerSheet(host.data(), request.title));
    // Shared between the click handlers and this coroutine. It stays empty until a row is clicked,
    // so a sheet closed in another way yields no index.
    auto chosen = std::make_shared<std::optional<int>>();
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPushButton *current = nullptr;
    for (int index = 0; index < request.options.size(); ++index) {
        const QString &text = request.options.at(index);
        // "&" would mark a shortcut on a button and vanish from "Wheels & Tyres".
        auto *row = new PickerSheetOption(
            QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")), rows);
        row->setObjectName(QStringLiteral("pickerSheetOption"));
        // Takes the original text, so the doubled "&" is not read out.
        row->setAccessibleName(text);
        row->setCheckable(true);
        row->setAutoDefault(false);
        row->setChecked(index == request.current);
        if (index == request.current) {
            current = row;
            auto *mark = new QLabel(QStringLiteral("✓"));
            mark->setObjectName(QStringLiteral("pickerSheetCurrentMark"));
            mark->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *inside = new QHBoxLayout(row);
            // The right margin equals the row's own 20-pixel side padding in the style.
            inside->setContentsMargins(0, 0, 20, 0);
            inside->addStretch(1);
            inside->addWidget(mark);
        }
        // The index is stored before accept(), because closing the sheet is what lets the waiting
        // coroutine go on and read it. With the sheet as context object, the connection ends when
        // the sheet is destroyed.
        QObject::connect(row, &QPushButton::clicked, sheet.data(), [sheet, chosen, index, row] {
            // Clicking toggles a checkable row; the mark stays with the current.
            row->setChecked(true);
            *chosen = index;
            if (sheet)
                sheet->accept();
        });
        column->addWidget(row);
    }
    QScrollArea *scroll = sheetScroll(rows);
    sheet->body()->addWidget(scroll, 1);
    // The arrow keys then start from the current row, and showEvent leaves this focus in place.
    if (current != nullptr)
        current->setFocus();
    const QPointer<QDialog> shown(sheet.data());
    const std::optional<int> result = co_await openAndAwait(shown);
    std::optional<int> answer;
    if (sheet && result == QDialog::Accepted)
        answer = *chosen;
    // A closed sheet is only hidden and still belongs to the window; this frees it together with
    // its rows.
    if (sheet)
        sheet->deleteLater();
    co_return answer;
}

QCoro::Task<std::optional<QDate>> pickDateInSheet(QPointer<QWidget> host, DatePickRequest request)
{
    if (host.isNull())
        co_return std::nullopt;
    const QString title = request.title.isEmpty() ? QStringLiteral("Select date") : request.title;
    QPointer<PickerSheet> sheet(new PickerSheet(host.data(), title));
    addHelpText(sheet.data(), request.helpText);
    // Without a valid initial date the sheet starts from today, which the bounds may then move: if
    // today is the 3rd and the first day allowed is the 10th, it opens on the 10th. OK without any
    // tap returns this day.
    QDate initial = request.initial.isValid() ? request.initial : QDate::currentDate();
    if (request.first.isValid() && initial < request.first)
        initial = request.first;
    if (request.last.isValid() && initial > request.last)
        initial = request.last;
    auto *month = new PickerSheetMonth(request.first, request.last, initial);
    sheet->body()->addWidget(month);
    addSheetButtons(sheet.data(), QStringLiteral("OK"));
    const QPointer<QDialog> shown(sheet.data());
    const std::optional<int> result = co_await openAndAwait(shown);
    std::optional<QDate> picked;
    // The month widget is a child of the sheet, so the raw pointer may be used only while the
    // sheet is alive.
    if (sheet && result == QDialog::Accepted)
        picked = month->selected();
    if (sheet)
        sheet->deleteLater();
    co_return picked;
}

// Picks hours and minutes on a 24-hour clock; seconds in the initial time are dropped. An invalid
// initial time starts at 00:00.
QCoro::Task<std::optional<QTime>> pickTimeInSheet(QPointer<QWidget> host, QString title,
                                                  TimePickRequest request)
{
    if (host.isNull())
        co_return std::nullopt;
    QPointer<PickerSheet> sheet(new PickerSheet(host.data(), title));
    addHelpText(sheet.data(), request.helpText);
    const QTime initial = request.initial.isValid() ? request.initial : QTime(0, 0);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(12);
    QListWidget *hours
        = timeColumn("pickerSheetHourList", QStringLiteral("Hour"), 24, initial.hour());
    QListWidget *minutes
        = timeColumn("pickerSheetMinuteList", QStringLiteral("Minute"), 60, initial.minute());
    columns->addWidget(hours, 1);
    auto *separator = new QLabel(QStringLiteral(":"));
    // Shares the heading's object name, which is how the style sheet gives the colon the title's
    // size and weight.
    separator->setObjectName(QStringLiteral("pickerSheetTitle"));
    columns->addWidget(separator);
    columns->addWidget(minutes, 1);
    sheet->body()->addLayout(columns);
    addSheetButtons(sheet.data(), QStringLiteral("OK"));
    const QPointer<QDialog> shown(sheet.data());
    const std::optional<int> result = co_await openAndAwait(shown);
    std::optional<QTime> picked;
    // Row numbers are the values themselves: rows 7 and 5 give 07:05. A list without a current row
    // reports -1, which is raised to 0 so that the time stays valid.
    if (sheet && result == QDialog::Accepted)
        picked = QTime(qMax(0, hours->currentRow()), qMax(0, minutes->currentRow()));
    if (sheet)
        sheet->deleteLater();
    co_return picked;
}

} // namespace platform::ui
