/*
 * Lets the driver pick a range of dates on a month calendar and hands it back to the caller.
 * pick() pushes the route with a question and waits; save() pops the page with the chosen range as
 * the answer. In between, m_selection holds the range, the visible month and the limits, and the
 * widgets only mirror it. Arrows and day cells change the selection and then call refresh(), which
 * rebuilds the grid if the month has changed and updates the rest.
 */
#include "screens/driver/availability/driver_availability_date_range_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "availability/driver_availability_presentation.h"
#include "platform/routing/router.h"
#include "platform/time/date_time.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

QToolButton *dateRangeArrow(const char *name, const char *icon, const QString &tip)
{
    // The button shows just an icon, so the tip also serves as its name for screen readers.
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(MaterialIcons::icon(QString::fromLatin1(icon), 22, AppPalette::ink));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

// Opened from a bare location, without a question: today, a year ahead at most.
DriverAvailabilityDateRangeQuestion
dateRangeQuestionOrToday(const DriverAvailabilityDateRangeQuestion &question)
{
    // One invalid date among these three discards the whole question, so the given limits are
    // never mixed with the fallback ones.
    if (question.initial.start.isValid() && question.firstDate.isValid()
        && question.lastDate.isValid())
        return question;
    const QDate today = platform::DateTime::nowLocal().date();
    // The limit is 365 days, not a calendar year: if a 29 February lies between, the last date
    // falls one day before the same date next year.
    return {{today, today}, today, today.addDays(365)};
}

} // namespace

QCoro::Task<std::optional<DriverAvailabilityDateRange>>
DriverAvailabilityDateRangePicker::pick(platform::Router &router, QDate firstDate,
                                        DriverAvailabilityDateRange initial, QDate lastDate)
{
    // The question's fields stand in another order than the parameters: the initial range comes
    // first, then the two limits.
    const DriverAvailabilityDateRangeQuestion question{initial, firstDate, lastDate};
    const QVariant extra = QVariant::fromValue(question);
    // The coroutine is suspended here until the pushed page has been popped.
    const QVariant answer = co_await router.pushForResult(routePath, extra);
    // Leaving without saving gives an answer that holds no range, which becomes nullopt. The type
    // tested must be the one save() puts into the variant.
    if (!answer.canConvert<DriverAvailabilityDateRange>())
        co_return std::nullopt;
    co_return answer.value<DriverAvailabilityDateRange>();
}

DriverAvailabilityDayCell::DriverAvailabilityDayCell(QDate day, QWidget *parent)
    : QAbstractButton(parent)
    , m_day(day)
{
    setObjectName(QStringLiteral("dayCell"));
    setText(QString::number(day.day()));
    // The full date is given because the bare number on the cell does not tell a screen reader
    // which month it belongs to.
    setAccessibleName(DriverAvailabilityPresentation::formatDate(
        platform::DateTime::local(day.year(), day.month(), day.day())));
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(36, 40);
}

DriverAvailabilityDayCell::~DriverAvailabilityDayCell() = default;

void DriverAvailabilityDayCell::setState(const DriverAvailabilityDateRange &range, bool disabled,
                                         bool today)
{
    m_isStart = m_day == range.start;
    m_isEnd = m_day == range.end;
    // With start and end on the same day both flags are set for that cell, and m_single keeps the
    // band from being drawn.
    m_single = range.start == range.end;
    // Strictly between the ends: for a range from the 10th to the 14th, the 11th, 12th and 13th
    // are inside.
    m_inside = !m_isStart && !m_isEnd && range.start < m_day && m_day < range.end;
    m_today = today;
    setEnabled(!disabled);
    // Asked for explicitly, since setEnabled() does nothing when the enabled state stays the same,
    // though the range may have changed.
    update();
}

QSize DriverAvailabilityDayCell::sizeHint() const
{
    return QSize(44, 44);
}

void DriverAvailabilityDayCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // The circle fits the shorter side with 3 pixels left around it. A cell of 60 by 44 gets a
    // circle 38 wide, starting at x 11 and y 3.
    const double side = std::min(area.width(), area.height()) - 6;
    const QRectF circle(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
    const QColor band = AppPalette::withOpacity(AppPalette::brandBlue, 0.14);
    if (!m_single && (m_isStart || m_isEnd || m_inside)) {
        // The strip has the circle's height but the cell's full width, so neighbouring days join
        // into one band. At the ends it is cut at the centre: in a cell 60 wide the start fills 30
        // to 60 and the end 0 to 30.
        QRectF strip(area.left(), circle.top(), area.width(), circle.height());
        if (m_isStart)
            strip.setLeft(area.center().x());
        else if (m_isEnd)
            strip.setRight(area.center().x());
        painter.fillRect(strip, band);
    }
    const bool end = m_isStart || m_isEnd;
    // Drawn after the strip, so the circle covers the band's cut edge. A start or end that is also
    // today gets the filled circle and no ring.
    if (end) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::brandBlue);
        painter.drawEllipse(circle);
    } else if (m_today) {
        painter.setPen(QPen(AppPalette::brandBlue, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    QFont font = OfficeFonts::font(15, end || m_today ? AppWeight::bold : AppWeight::semiBold);
    painter.setFont(font);
    painter.setPen(!isEnabled() ? AppPalette::grey : (end ? AppPalette::white : AppPalette::ink));
    painter.drawText(area, Qt::AlignCenter, text());
}

DriverAvailabilityDateRangePage::DriverAvailabilityDateRangePage(
    platform::Router &router, const DriverAvailabilityDateRangeQuestion &question, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_selection(dateRangeQuestionOrToday(question).initial,
                  dateRangeQuestionOrToday(question).firstDate,
                  dateRangeQuestionOrToday(question).lastDate)
{
    setObjectName(QStringLiteral("dateRangePage"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("Select dates"));
    // Opened without the page that asked, the way back is the availability list.
    m_frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driverAvailability));

    QVBoxLayout *content = m_frame->content();
    content->setSpacing(AppSpacing::md);
    // The texts stay empty until refresh() fills them at the end of the constructor.
    m_headline = OfficeFonts::wrappedLabel(QString(), 22, AppWeight::bold, AppPalette::ink);
    m_headline->setObjectName(QStringLiteral("daysSelectedLabel"));
    m_range = OfficeFonts::wrappedLabel(QString(), 15, AppWeight::semiBold, AppPalette::ink);
    m_range->setObjectName(QStringLiteral("rangeLabel"));
    m_hint = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                       AppPalette::slate);
    m_hint->setObjectName(QStringLiteral("hintLabel"));
    content->addWidget(m_headline);
    content->addWidget(m_range);
    content->addWidget(m_hint);

    auto *calendar = new QWidget;
    auto *calendarLayout = OfficeLayouts::column(calendar, 8);
    auto *header = new QHBoxLayout;
    m_previous
        = dateRangeArrow("previousMonthButton", "chevron_left", QStringLiteral("Previous month"));
    m_next = dateRangeArrow("nextMonthButton", "chevron_right", QStringLiteral("Next month"));
    m_monthTitle = OfficeFonts::wrappedLabel(QString(), AppType::bodyLarge, AppWeight::bold,
                                             AppPalette::ink);
    m_monthTitle->setObjectName(QStringLiteral("monthTitleLabel"));
    m_monthTitle->setAlignment(Qt::AlignCenter);
    header->addWidget(m_previous);
    header->addWidget(m_monthTitle, 1);
    header->addWidget(m_next);
    calendarLayout->addLayout(header);
    connect(m_previous, &QToolButton::clicked, this, [this] {
        m_selection.shiftMonth(-1);
        refresh();
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        m_selection.shiftMonth(1);
        refresh();
    });
    auto *weekdays = new QHBoxLayout;
    // The week starts on Monday, so the first column of monthGridDays() has to stand for Monday
    // too.
    for (const char *letter : {"M", "T", "W", "T", "F", "S", "S"}) {
        QLabel *label = OfficeFonts::wrappedLabel(QString::fromLatin1(letter), AppType::caption,
                                                  AppWeight::bold, AppPalette::slate);
        label->setAlignment(Qt::AlignCenter);
        weekdays->addWidget(label, 1);
    }
    calendarLayout->addLayout(weekdays);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("monthGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    // A gap between the cells would show as a break in the range band.
    m_gridLayout->setSpacing(0);
    for (int column = 0; column < 7; ++column)
        m_gridLayout->setColumnStretch(column, 1);
    calendarLayout->addWidget(m_grid);
    auto *card = new DriverHomeSurfaceCard(calendar);
    card->setObjectName(QStringLiteral("calendarCard"));
    content->addWidget(card);

    auto *saveButton = new DriverPremiumCtaButton(
        QStringLiteral("Save dates"), [this] { save(); }, true, false, QString(),
        QStringLiteral("check"));
    saveButton->setObjectName(QStringLiteral("saveDatesButton"));
    content->addWidget(saveButton);
    content->addStretch(1);
    // Comes last because it uses the labels, the arrows and the grid, which must all exist by now.
    // It also builds the first month's cells.
    refresh();
}

DriverAvailabilityDateRangePage::~DriverAvailabilityDateRangePage() = default;

DriverAvailabilityDayCell *DriverAvailabilityDateRangePage::cellFor(const QDate &day) const
{
    // Only the visible month has cells, so a day of another month gives null even if it lies in
    // the range.
    for (DriverAvailabilityDayCell *cell : m_cells) {
        if (cell->day() == day)
            return cell;
    }
    return nullptr;
}

void DriverAvailabilityDateRangePage::rebuildGrid()
{
    // A deleted child widget also leaves its parent's layout, so the loop below finds only the
    // blank cells. The list must be cleared at once, as its pointers are no longer valid.
    qDeleteAll(m_cells);
    m_cells.clear();
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Remembers which month the cells belong to, so that refresh() can tell when they are out of
    // date.
    m_gridMonth = m_selection.visibleMonth();
    const QList<std::optional<QDate>> days
        = DriverAvailabilityDateRangeSelection::monthGridDays(m_gridMonth);
    for (int i = 0; i < days.size(); ++i) {
        QWidget *cell = nullptr;
        if (days[i]) {
            auto *dayCell = new DriverAvailabilityDayCell(*days[i]);
            // Copied for the click handler, which outlives the local list of days.
            const QDate day = *days[i];
            connect(dayCell, &QAbstractButton::clicked, this, [this, day] {
                m_selection.select(day);
                refresh();
            });
            m_cells.append(dayCell);
            cell = dayCell;
        } else {
            // Days outside the month are empty places in the list. A plain widget of the day
            // cells' minimum size keeps their columns and rows from shrinking.
            cell = new QWidget;
            cell->setObjectName(QStringLiteral("blankCell"));
            cell->setMinimumSize(36, 40);
        }
        // Seven places make a week: index 9 lands in row 1, column 2, which is the second week's
        // Wednesday.
        m_gridLayout->addWidget(cell, i / 7, i % 7);
    }
}

void DriverAvailabilityDateRangePage::refresh()
{
    // Must come before the cells are updated below. m_gridMonth starts as an invalid date, so the
    // first call builds the grid, while a click within the same month keeps the existing cells.
    if (m_gridMonth != m_selection.visibleMonth())
        rebuildGrid();
    m_headline->setText(m_selection.headline());
    m_range->setText(m_selection.rangeText());
    m_hint->setText(m_selection.hint());
    m_monthTitle->setText(DriverAvailabilityPresentation::monthYear(
        platform::DateTime::local(m_gridMonth.year(), m_gridMonth.month(), m_gridMonth.day())));
    m_previous->setEnabled(m_selection.canGoPrevious());
    m_next->setEnabled(m_selection.canGoNext());
    // Read again on each refresh, so after midnight the ring moves to the new day at the next
    // click.
    const QDate today = platform::DateTime::nowLocal().date();
    // One click can alter the band across many days, so each cell gets its state anew. Disabling a
    // cell also stops its clicks, which keeps a disabled day from being selected.
    for (DriverAvailabilityDayCell *cell : m_cells)
        cell->setState(m_selection.range(), m_selection.isDisabled(cell->day()),
                       cell->day() == today);
}

void DriverAvailabilityDateRangePage::save()
{
    // The popped value resumes pick(), which looks for exactly this type.
    m_router.pop(QVariant::fromValue(m_selection.range()));
}
