/*
 * Draws today's shift card and the day-by-day week below it. The widgets are built once, in
 * constructors, from a shared hub snapshot; a new snapshot or week means new widgets. Two things
 * change in place: the Plimsorra button's busy state and the position of a shift tile's badge,
 * which follows the tile's width. The presentation rules decide what a day or shift shows, and the
 * code here turns their answers into labels, pills and timeline nodes. Input leaves by two paths:
 * a tile replaces the route itself, while the card's button calls back to its owner.
 */
#include "screens/driver/rota/driver_rota_week_schedule.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/app_routes.h"
#include "pages/driver/driver_home_presentation.h"
#include "platform/routing/router.h"
#include "rota/shift_formatters.h"
#include "widgets/driver_home_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

using WeekRules = DriverRotaPresentation;

// Marks availability rows and the days without entries, apart from those labelled Available, which
// are green.
const QColor kRotaPurple{0x7C, 0x3A, 0xED};

// The background is derived from the icon's colour, so a caller picks one colour and the two stay
// matched.
QLabel *rotaIconTile(const char *icon, const QColor &color)
{
    QLabel *tile = MaterialIcons::label(QString::fromLatin1(icon), 20, color);
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;")
                            .arg(AppPalette::css(AppPalette::statusBackground(color))));
    return tile;
}

// A null name leaves the object name unset. Labels come back with wrapping on; pills and plates
// switch it off themselves.
QLabel *rotaText(const QString &text, int size, AppWeight::Weight weight, const QColor &color,
                 const char *name = nullptr)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The fixed width lines up the entries of different days in one column, whatever the length of the
// weekday or month.
QWidget *rotaDateColumn(const CompanyClock &clock, const CompanyDateTime &day, bool todayBadge)
{
    const DriverRotaCompactDateParts parts = WeekRules::compactDateParts(clock, day);
    auto *column = new QWidget;
    column->setFixedWidth(40);
    auto *layout = OfficeLayouts::column(column, 0);
    // The braced list compiles only if the three tuples have the same type, so a size or colour of
    // another type in one row breaks the loop.
    for (auto [text, size, weight, color] :
         {std::tuple{parts.weekday, 11, AppWeight::semiBold, AppPalette::slate},
          std::tuple{parts.day, AppType::title, AppWeight::black, AppPalette::ink},
          std::tuple{parts.month, 11, AppWeight::semiBold, AppPalette::slate}}) {
        QLabel *label = rotaText(text, size, weight, color);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    if (todayBadge) {
        QLabel *badge = rotaText(QStringLiteral("TODAY"), 9, AppWeight::bold, AppPalette::brandBlue,
                                 "todayBadge");
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("border: 1px solid %1; background: %2; "
                                            "border-radius: 8px; padding: 1px 3px;")
                                 .arg(AppPalette::css(AppPalette::brandBlue),
                                      AppPalette::css(AppPalette::paleBlue)));
        layout->addWidget(badge);
    }
    // Keeps the date at the top when the entries beside it make the day taller.
    layout->addStretch(1);
    return column;
}

// The text points at a string literal, so nothing owns or frees it, and callers read it as
// Latin-1.
struct RotaBadgeLook
{
    const char *text;
    QColor foreground;
    QColor fill;
};

// Without a default branch a compiler can warn when a new kind is added. The blank look at the end
// serves only values outside the listed kinds.
RotaBadgeLook rotaBadgeLook(DriverRotaShiftBadgeKind kind)
{
    switch (kind) {
    case DriverRotaShiftBadgeKind::completed:
        return {"Completed", AppPalette::green, AppPalette::statusBackground(AppPalette::green)};
    case DriverRotaShiftBadgeKind::upcoming:
        return {"Upcoming", AppPalette::brandBlue, AppPalette::paleBlue};
    case DriverRotaShiftBadgeKind::checkedIn:
        return {"Checked in", AppPalette::green, AppPalette::statusBackground(AppPalette::green)};
    case DriverRotaShiftBadgeKind::plimSorraRequired:
        return {"Plimsorra required", AppPalette::brandBlue, AppPalette::paleBlue};
    }
    return {"", AppPalette::slate, AppPalette::white};
}

// No wrapping and a Maximum width policy make the pill hug its text instead of stretching across
// the layout. The border takes the text's colour.
QLabel *rotaPill(const QString &text, const QColor &foreground, const QColor &fill,
                 const char *name)
{
    QLabel *pill = rotaText(text, 11, AppWeight::bold, foreground, name);
    pill->setWordWrap(false);
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    pill->setStyleSheet(
        QStringLiteral(
            "border: 1px solid %1; background: %2; border-radius: 9px; padding: 2px 8px;")
            .arg(AppPalette::css(foreground), AppPalette::css(fill)));
    return pill;
}

// The day's timeline beside each entry: an open ring on a pale line that joins the entries, the
// line cut off above the day's first entry and below its last.
class RotaTimelineNode final : public QWidget
{
public:
    // Level with the entry's title; an entry under a divider starts that much lower.
    static constexpr int titleCentreY = 22;
    // Tied to the divider and the stack spacing used in dayEntry(). If either changes, this has to
    // follow, or the rings drift away from their titles.
    static constexpr int dividerAllowance = 7;

    // The first entry has no divider, so its ring is centred at 22; later ones sit at 22 + 7 = 29.
    // The two properties expose which line halves are drawn.
    RotaTimelineNode(bool first, bool last)
        : m_first(first)
        , m_last(last)
        , m_centreY(first ? titleCentreY : titleCentreY + dividerAllowance)
    {
        setObjectName(QStringLiteral("timelineNode"));
        setProperty("lineAbove", !first);
        setProperty("lineBelow", !last);
        setFixedWidth(16);
        // The node must fill the full height of its entry, because its lower line has to reach the
        // edge where the next node begins.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    // The lines stop 6 from the centre, just outside the ring of radius 5. With the centre at 29,
    // the upper line runs from 0 to 23 and the lower one from 35 to the bottom. A day's only entry
    // is both first and last and gets a ring without lines.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal x = width() / 2.0;
        painter.setPen(QPen(AppPalette::borderBlue, 2));
        if (!m_first)
            painter.drawLine(QPointF(x, 0), QPointF(x, m_centreY - 6));
        if (!m_last)
            painter.drawLine(QPointF(x, m_centreY + 6), QPointF(x, height()));
        painter.setPen(QPen(AppPalette::brandBlue, 2));
        painter.setBrush(AppPalette::white);
        painter.drawEllipse(QPointF(x, m_centreY), 5, 5);
    }

private:
    bool m_first;
    bool m_last;
    int m_centreY;
};

// The share of today's shift already worked, as a ring around a clock.
class RotaRemainingRing final : public QWidget
{
public:
    static constexpr int diameter = 58;

    // The progress is fixed for the widget's life and is read as a fraction: 0 draws no sweep and
    // 1 a full circle.
    explicit RotaRemainingRing(double progress)
        : m_progress(progress)
    {
        setObjectName(QStringLiteral("remainingRing"));
        setProperty("progress", progress);
        setFixedSize(diameter, diameter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen 6 wide reaches 3 beyond the path it follows, so the inset of 4 keeps the stroke
        // inside the widget. Of the 58 pixels, 50 are left for the ring's path.
        const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(QPen(AppPalette::paleBlue, 6));
        painter.drawEllipse(ring);
        painter.setPen(QPen(AppPalette::brandBlue, 6, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 * 16 is the top, and the negative span runs clockwise: a progress of 0.25 gives
        // -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
        painter.setPen(AppPalette::brandBlue);
        painter.setFont(MaterialIcons::font(20));
        // In the icon font this word is a ligature and is drawn as the clock symbol; in another
        // font it would appear as plain text.
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("schedule"));
    }

private:
    double m_progress;
};

// An icon before a fact of the shift, the text at most two lines.
QWidget *rotaDetailRow(const char *icon, const QString &text, const char *name)
{
    auto *row = new QWidget;
    auto *layout = OfficeLayouts::row(row, 6);
    layout->addWidget(MaterialIcons::label(QString::fromLatin1(icon), 16, AppPalette::slate), 0,
                      Qt::AlignTop);
    QLabel *label = rotaText(text, AppType::body, AppWeight::regular, AppPalette::slate, name);
    // Two line heights and a little slack: with a line spacing of 18 the limit is 38, and text
    // that needs more is cut off there.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2 + 2);
    layout->addWidget(label, 1);
    return row;
}

// The vehicle of today's shift: its name unless that only repeats the registration, the
// registration on a yellow number plate and the fleet label.
QWidget *rotaVehicleChip(const QString &name, const QString &plate, const QString &fleet)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("vehicleChip"));
    // The id selector confines the background to the chip, so the labels inside keep their own
    // styles.
    chip->setStyleSheet(
        QStringLiteral("QFrame#vehicleChip { background: %1; border-radius: 12px; }")
            .arg(AppPalette::css(AppPalette::paleBlue)));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(AppSpacing::sm, 6, AppSpacing::md, 6);
    row->setSpacing(AppSpacing::sm);
    QLabel *tile = rotaIconTile("directions_bus", AppPalette::brandBlue);
    // Replaces the 36 pixel size set by rotaIconTile(), which is too tall for this chip.
    tile->setFixedSize(30, 30);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xxs);
    // The comparison ignores case, so a vehicle named "van 4" with the plate "VAN 4" shows only
    // the plate. Without a plate the name is shown, since nothing else would carry it.
    if (!name.isEmpty() && (plate.isEmpty() || name.toLower() != plate.toLower()))
        lines->addWidget(rotaText(name, AppType::label, AppWeight::bold, AppPalette::ink,
                                  "vehicleChipNameLabel"));
    auto *facts = new QHBoxLayout;
    facts->setSpacing(6);
    if (!plate.isEmpty()) {
        QLabel *badge = rotaText(plate, 11, AppWeight::bold, AppPalette::ink, "plateBadge");
        badge->setWordWrap(false);
        badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The placeholders are filled by number, not by position in the text: amber becomes the
        // border and yellow the fill.
        badge->setStyleSheet(
            QStringLiteral("background: %2; border: 1px solid %1; "
                           "border-radius: 4px; padding: 1px 6px;")
                .arg(AppPalette::css(AppPalette::amber), AppPalette::css(AppPalette::plateYellow)));
        facts->addWidget(badge);
    }
    if (!fleet.isEmpty())
        facts->addWidget(rotaText(QStringLiteral("· ") + fleet, AppType::caption,
                                  AppWeight::regular, AppPalette::slate, "vehicleChipFleetLabel"));
    facts->addStretch(1);
    lines->addLayout(facts);
    row->addLayout(lines);
    return chip;
}

} // namespace

// A plain frame takes no keyboard focus, so the policy is set here; without it the key handler
// below would not be reached by tabbing. The tile is empty until setParts() is called.
DriverRotaShiftTile::DriverRotaShiftTile(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("shiftTile"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

DriverRotaShiftTile::~DriverRotaShiftTile() = default;

namespace {

// Used both to lay out the tile and to calculate its width in widthNeeded(). Giving the layouts
// another spacing without changing this would move the badge at the wrong width.
constexpr int kShiftTileSpacing = 10;
constexpr int kShiftTileBadgeGap = 6;

} // namespace

// Call once, after construction, since a widget takes only one top-level layout. The badge may be
// null; the other parts may not. The title must already be inside the lines, because it is kept
// here only to be measured. Adding the parts to the layout gives the widgets to the tile.
void DriverRotaShiftTile::setParts(QWidget *icon, QLayout *lines, QLabel *title, QWidget *badge,
                                   QWidget *chevron)
{
    m_icon = icon;
    m_lines = lines;
    m_title = title;
    m_badge = badge;
    m_chevron = chevron;
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 4, 0, 4);
    m_row->setSpacing(kShiftTileSpacing);
    m_row->addWidget(icon);
    // Only this inner layout changes direction, so the icon and chevron keep their sides when the
    // badge drops under the text.
    m_body = new QBoxLayout(QBoxLayout::LeftToRight);
    m_body->setSpacing(kShiftTileSpacing);
    m_body->addLayout(lines, 1);
    if (badge)
        m_body->addWidget(badge, 0, Qt::AlignVCenter);
    m_row->addLayout(m_body, 1);
    m_row->addWidget(chevron);
    placeBadge();
}

// The layout's direction is the sole record of where the badge is, so no separate flag can
// disagree with it. False before setParts().
bool DriverRotaShiftTile::badgeBelow() const
{
    return m_body && m_body->direction() == QBoxLayout::TopToBottom;
}

// Works out the width for either arrangement, whichever is in use, so the answer does not shift
// when the badge moves. Take lines of at least 120, a title of 150, a badge of 80, and an icon and
// chevron hinting 20 each. Side by side needs 20 + 10 + (150 + 10 + 80) + 10 + 20 = 300; stacked
// needs 20 + 10 + 120 + 10 + 20 = 180.
int DriverRotaShiftTile::widthNeeded(bool below) const
{
    // A size hint may be asked for before setParts(), when none of the parts exist.
    if (!m_row)
        return 0;
    const int lines = m_lines->minimumSize().width();
    const int badge = m_badge ? m_badge->sizeHint().width() : 0;
    // Beside the badge the title keeps to one line: times broken over two read badly.
    const int title = m_title->fontMetrics().horizontalAdvance(m_title->text());
    const int body = !m_badge ? lines
        : below               ? std::max(lines, badge)
                              : std::max(lines, title) + kShiftTileSpacing + badge;
    const QMargins margins = m_row->contentsMargins();
    return margins.left() + m_icon->sizeHint().width() + kShiftTileSpacing + body
        + kShiftTileSpacing + m_chevron->sizeHint().width() + margins.right();
}

// If the side-by-side width were the minimum, a parent layout would never make the tile narrow
// enough for the badge to move. Only the width is replaced; the height is still the layout's.
QSize DriverRotaShiftTile::minimumSizeHint() const
{
    QSize size = QFrame::minimumSizeHint();
    // The layout reports the side-by-side width; the tile can go down to the stacked one.
    if (m_row)
        size.setWidth(widthNeeded(true));
    return size;
}

void DriverRotaShiftTile::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    placeBadge();
}

// Chooses the arrangement for the current width. Called once from setParts() and again on each
// resize; a tile without a badge has nothing to move.
void DriverRotaShiftTile::placeBadge()
{
    if (!m_body || !m_badge)
        return;
    // Compared with the side-by-side width in both states, so there is a single switching point.
    // If that width is 300, a tile of 299 stacks the badge and one of 300 puts it beside the text.
    const bool below = width() < widthNeeded(false);
    // Stops the cycle: moving the badge asks for a new layout, which may resize the tile and lead
    // back here, where an unchanged arrangement ends it.
    if (below == badgeBelow())
        return;
    m_body->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_body->setSpacing(below ? kShiftTileBadgeGap : kShiftTileSpacing);
    // The alignment has to turn with the direction: centred vertically beside the text, at the
    // left edge underneath it.
    m_body->setAlignment(m_badge, below ? Qt::AlignLeft : Qt::AlignVCenter);
    // The layout keeps the badge's sizes from its old place until the badge says they changed.
    m_badge->updateGeometry();
    // Stacking changes the height the tile wants, so the layout around it must be told as well.
    updateGeometry();
}

// Counts only if the left button is released over the tile, so a driver can cancel by sliding off
// before letting go.
void DriverRotaShiftTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated();
}

// Both Return and the keypad's Enter are accepted, with Space as on a button. Other keys go to the
// base class so that they can still travel on to the parent.
void DriverRotaShiftTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        emit activated();
        return;
    }
    QFrame::keyPressEvent(event);
}

// Reads what it needs from the hub while building and does not keep it. Without a shift today the
// card hides itself and has no button, so setPlimSorraBusy() then does nothing.
DriverRotaTodayShiftHeroCard::DriverRotaTodayShiftHeroCard(
    std::shared_ptr<const DriverRotaHubData> hub, std::function<void()> onPlimSorra,
    QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("todayShiftCard"));
    auto *outer = OfficeLayouts::column(this);
    const std::optional<Shift> shift = hub->primaryTodayShift();
    if (!shift) {
        hide();
        return;
    }
    // Stays empty when the shift has no attendance record; the rules below take that absence as an
    // input.
    std::optional<AttendanceRecord> record;
    if (const auto found = hub->attendanceByShiftId.constFind(shift->id);
        found != hub->attendanceByShiftId.cend())
        record = *found;
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *header = new QHBoxLayout;
    header->setSpacing(AppSpacing::sm);
    QLabel *calendar = MaterialIcons::label(QStringLiteral("today"), 14, AppPalette::brandBlue);
    calendar->setObjectName(QStringLiteral("todayHeaderBadge"));
    calendar->setFixedSize(24, 24);
    calendar->setAlignment(Qt::AlignCenter);
    calendar->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                .arg(AppPalette::css(AppPalette::paleBlue)));
    header->addWidget(calendar);
    header->addWidget(rotaText(QStringLiteral("TODAY'S SHIFT"), AppType::caption, AppWeight::bold,
                               AppPalette::brandBlue),
                      1);
    left->addLayout(header);
    left->addWidget(
        rotaText(ShiftFormatters::scheduleLabel(*shift, hub->clock, QStringLiteral(" — ")), 24,
                 AppWeight::bold, AppPalette::ink, "todayTimesLabel"));
    if (const std::optional<QString> depot = ShiftFormatters::depotLabel(*shift))
        left->addWidget(rotaDetailRow("location_on", *depot, "todayDepotLabel"));
    const std::optional<QString> vehicleName
        = WeekRules::vehicleDisplayName(*shift, hub->vehiclesById);
    const std::optional<QString> registration
        = WeekRules::vehicleRegistration(*shift, hub->vehiclesById, hub->registrationsById);
    // Either fact is enough for the chip. A missing one is passed as an empty string, and trimming
    // makes a value of spaces count as missing too.
    if (vehicleName || registration) {
        const std::optional<QString> fleet
            = WeekRules::vehicleFleetLabel(*shift, hub->vehiclesById);
        left->addWidget(rotaVehicleChip(vehicleName.value_or(QString()).trimmed(),
                                        registration.value_or(QString()).trimmed(),
                                        fleet.value_or(QString()).trimmed()),
                        0, Qt::AlignLeft);
    }
    top->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    right->setSpacing(AppSpacing::sm);
    // Completion is tested first, so a finished shift shows one badge, even where its record would
    // also pass the checked-in test.
    if (WeekRules::isShiftCompleted(record, hub->clock, *shift)) {
        // Checked out: the shift is done, as its tile in the week below says.
        const RotaBadgeLook look = rotaBadgeLook(DriverRotaShiftBadgeKind::completed);
        QLabel *badge = rotaPill(QString::fromLatin1(look.text), look.foreground, look.fill,
                                 "completedBadge");
        right->addWidget(badge, 0, Qt::AlignRight);
    } else if (WeekRules::isShiftCheckedIn(record)) {
        QLabel *badge = rotaPill(QStringLiteral("Checked in"), AppPalette::green,
                                 AppPalette::statusBackground(AppPalette::green), "checkedInBadge");
        // The check icon stands inside the pill before its text.
        badge->setTextFormat(Qt::RichText);
        badge->setText(QStringLiteral("<span style=\"font-family:'%1'\">check_circle</span> "
                                      "Checked in")
                           .arg(MaterialIcons::font(12).family()));
        // The rich text contains the icon's ligature word, so the plain words are set for screen
        // readers.
        badge->setAccessibleName(QStringLiteral("Checked in"));
        right->addWidget(badge, 0, Qt::AlignRight);
    }
    // Independent of the badge above: the ring and its label appear whenever the rules return a
    // remaining time, and are left out otherwise.
    if (const std::optional<DriverHomeRemainingShiftTime> remaining
        = DriverHomePresentation::remainingShiftTime(record, hub->clock, *shift)) {
        right->addWidget(new RotaRemainingRing(remaining->progress), 0, Qt::AlignHCenter);
        QLabel *timeLeft = rotaText(remaining->label, AppType::body, AppWeight::bold,
                                    AppPalette::ink, "remainingLabel");
        timeLeft->setAlignment(Qt::AlignHCenter);
        right->addWidget(timeLeft);
        QLabel *word
            = rotaText(QStringLiteral("remaining"), 11, AppWeight::regular, AppPalette::slate);
        word->setAlignment(Qt::AlignHCenter);
        right->addWidget(word);
    }
    right->addStretch(1);
    // The stretch just added counts as one item, so a count of 1 means the column holds nothing to
    // show. It has no parent at that point, hence the delete.
    if (right->count() > 1)
        top->addLayout(right);
    else
        delete right;
    column->addLayout(top);
    const bool required = WeekRules::plimSorraRequiredForShift(
        hub->activeUsage, record, hub->submittedChecks, hub->clock, hub->company, *shift);
    // Either rule brings up the button. When both hold, the required wording and the pale fill
    // win.
    if (required || WeekRules::plimSorraAvailableForShift(record, hub->clock, *shift)) {
        auto *action = new QPushButton(
            MaterialIcons::icon(QStringLiteral("assignment"), 18, AppPalette::brandBlue),
            required ? QStringLiteral("Plimsorra required") : QStringLiteral("Start plimsorra"));
        action->setObjectName(QStringLiteral("plimSorraButton"));
        action->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; "
                                             "min-height: 40px; border-radius: 12px; border: none; "
                                             "font-weight: 700; color: %1; background: %2; }")
                                  .arg(AppPalette::css(AppPalette::brandBlue),
                                       required ? AppPalette::css(AppPalette::paleBlue)
                                                : QStringLiteral("transparent")));
        // The chevron after the text says the row opens a page.
        auto *inside = new QHBoxLayout(action);
        inside->setContentsMargins(0, 0, AppSpacing::sm, 0);
        inside->addStretch(1);
        QLabel *chevron
            = MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::brandBlue);
        chevron->setObjectName(QStringLiteral("plimSorraChevron"));
        // Lets presses on the chevron land on the button beneath it, so the whole row behaves as
        // one target.
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        inside->addWidget(chevron);
        // The lambda keeps its own copy of the callback. Calling an empty std::function throws, so
        // it is tested first.
        connect(action, &QPushButton::clicked, this, [onPlimSorra] {
            if (onPlimSorra)
                onPlimSorra();
        });
        column->addWidget(action);
        m_plimSorra = action;
        // The wording is kept because the busy state alters the button's text and has to restore
        // it.
        m_plimSorraLabel = action->text();
    }
    auto *card = new DriverHomeSurfaceCard(body, QMargins(16, 16, 16, 16), true);
    outer->addWidget(card);
}

DriverRotaTodayShiftHeroCard::~DriverRotaTodayShiftHeroCard() = default;

// Repeated calls are harmless because the text is always rebuilt from the stored label: "Start
// plimsorra" becomes "Start plimsorra…" with a single ellipsis however often busy is set.
void DriverRotaTodayShiftHeroCard::setPlimSorraBusy(bool busy)
{
    if (!m_plimSorra)
        return;
    m_plimSorra->setEnabled(!busy);
    m_plimSorra->setText(busy ? m_plimSorraLabel + QStringLiteral("…") : m_plimSorraLabel);
}

// The hub is moved into the member, so the body must read m_hub and not the emptied parameter. The
// router is held by reference and must outlive the schedule, because tiles use it when activated.
DriverRotaWeekSchedule::DriverRotaWeekSchedule(std::shared_ptr<const DriverRotaHubData> hub,
                                               const CompanyDateTime &weekMonday,
                                               platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_hub(std::move(hub))
    , m_router(router)
{
    setObjectName(QStringLiteral("weekSchedule"));
    auto *layout = OfficeLayouts::column(this, 8);
    for (const CompanyDateTime &day : m_hub->daysForWeek(weekMonday))
        layout->addWidget(dayEntry(day));
}

DriverRotaWeekSchedule::~DriverRotaWeekSchedule() = default;

// Yields one of two cards: a single line with a label, for a day past the cutoff or without
// entries, or a timeline of shifts and availability. An empty restLabel is what selects the
// timeline.
QWidget *DriverRotaWeekSchedule::dayEntry(const CompanyDateTime &day)
{
    const CompanyClock &clock = m_hub->clock;
    const bool today = clock.isToday(day);
    const QList<Shift> shifts = WeekRules::shiftsForDay(clock, day, m_hub->shifts);
    const QList<DriverAvailabilityRequest> entries
        = WeekRules::availabilityForDay(clock, day, m_hub->availabilityRequests);
    // The cutoff outranks the content: a day beyond it says it is not yet visible even if entries
    // were found for it. This happens when the visible period ends in the middle of a week.
    const bool beyond = m_hub->isBeyondVisibilityCutoff(day);
    auto *body = new QWidget;
    auto *row = OfficeLayouts::row(body, 12);
    QString restLabel;
    if (beyond)
        restLabel = QStringLiteral("Not yet visible");
    else if (shifts.isEmpty() && entries.isEmpty())
        restLabel = WeekRules::emptyDayLabel(clock, day, m_hub->employmentType, m_hub->workOffers);
    if (!restLabel.isEmpty()) {
        row->addWidget(rotaDateColumn(clock, day, false));
        // The icon depends on the exact word returned by emptyDayLabel(), so a change of wording
        // there has to be made here too.
        const bool available = restLabel == QLatin1String("Available");
        row->addWidget(available ? rotaIconTile("event_available", AppPalette::green)
                                 : rotaIconTile("bedtime", kRotaPurple));
        row->addWidget(rotaText(restLabel, 15, AppWeight::bold, AppPalette::slate, "restDayLabel"),
                       1);
        auto *card = new DriverHomeSurfaceCard(body, QMargins(14, 12, 14, 12), today);
        card->setObjectName(QStringLiteral("restDayCard"));
        // Lets a card be found by its calendar day, as the object name is the same for each card
        // of its kind.
        card->setProperty("dateKey", clock.dateKey(day));
        card->setProperty("label", restLabel);
        return card;
    }
    // The badge appears only when today holds more than one shift; in other cases just the flag
    // given to the card below sets today apart.
    row->addWidget(rotaDateColumn(clock, day, today && shifts.size() > 1));
    auto *timeline = new QVBoxLayout;
    // Any gap between the rows would show as a break in the line, since each node paints only
    // within its own height.
    timeline->setSpacing(0);
    // The total spans both lists so that only the final entry ends the line. With two shifts and
    // one request the count is 3, and the second shift's line runs on to the request at index 2.
    const qsizetype count = shifts.size() + entries.size();
    qsizetype index = 0;
    // Each entry stands beside its node; the divider sits inside the entry, so the line that
    // joins the nodes runs on unbroken past it.
    const auto place = [&](QWidget *entry) {
        auto *line = new QHBoxLayout;
        line->setSpacing(AppSpacing::sm);
        line->addWidget(new RotaTimelineNode(index == 0, index == count - 1));
        auto *stack = new QVBoxLayout;
        stack->setSpacing(6);
        // Must agree with the node's own test: entries after the first get a divider, and their
        // rings are lowered to match.
        if (index > 0) {
            auto *divider = new QFrame;
            divider->setObjectName(QStringLiteral("entryDivider"));
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
            stack->addWidget(divider);
        }
        stack->addWidget(entry);
        line->addLayout(stack, 1);
        timeline->addLayout(line);
        ++index;
    };
    // Shifts come before availability whatever their times; the two lists are not merged by start.
    for (const Shift &shift : shifts)
        place(shiftTile(shift));
    for (const DriverAvailabilityRequest &request : entries)
        place(availabilityRow(request));
    row->addLayout(timeline, 1);
    auto *card = new DriverHomeSurfaceCard(body, QMargins(14, 12, 14, 12), today);
    card->setObjectName(QStringLiteral("dayCard"));
    card->setProperty("dateKey", clock.dateKey(day));
    return card;
}

QWidget *DriverRotaWeekSchedule::shiftTile(const Shift &shift)
{
    auto *tile = new DriverRotaShiftTile;
    tile->setProperty("shiftId", shift.id);
    // The tile is what takes the focus, so it carries the title as its own accessible name.
    tile->setAccessibleName(WeekRules::rotaShiftTitle(shift, m_hub->clock));
    QLabel *icon = rotaIconTile(shift.kind == ShiftKind::standby ? "hourglass_empty" : "schedule",
                                AppPalette::brandBlue);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xxs);
    QLabel *title = rotaText(WeekRules::rotaShiftTitle(shift, m_hub->clock), 15, AppWeight::bold,
                             AppPalette::ink, "shiftTitleLabel");
    lines->addWidget(title);
    if (const std::optional<QString> depot = ShiftFormatters::depotLabel(shift))
        lines->addWidget(rotaText(*depot, AppType::label, AppWeight::regular, AppPalette::slate));
    if (shift.isStandbyConfirmed())
        lines->addWidget(rotaText(QStringLiteral("Confirmed"), AppType::caption, AppWeight::bold,
                                  AppPalette::green));
    // Stays null when no badge applies, which setParts() accepts. A shift may earn several badges,
    // but the tile has room for the primary one only.
    QLabel *pill = nullptr;
    if (const std::optional<DriverRotaShiftBadgeKind> badge
        = WeekRules::primaryBadge(WeekRules::badgesForShift(*m_hub, shift))) {
        const RotaBadgeLook look = rotaBadgeLook(*badge);
        pill = rotaPill(QString::fromLatin1(look.text), look.foreground, look.fill, "shiftBadge");
    }
    tile->setParts(icon, lines, title, pill,
                   MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::grey));
    // Copied because the shift belongs to a list local to dayEntry(), which is gone long before
    // the tile is activated.
    const QString id = shift.id;
    // The route is replaced, not pushed as the Plimsorra page is. That may take this widget down,
    // and the tile's event handlers touch nothing of the tile after emitting.
    connect(tile, &DriverRotaShiftTile::activated, this,
            [this, id] { m_router.replace(AppRoutes::driverShift(id)); });
    return tile;
}

// Purely informative: unlike a shift tile it has no chevron, no focus and no action.
QWidget *DriverRotaWeekSchedule::availabilityRow(const DriverAvailabilityRequest &request)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("availabilityRow"));
    auto *row = new QHBoxLayout(widget);
    row->setContentsMargins(0, AppSpacing::xs, 0, AppSpacing::xs);
    row->setSpacing(10);
    row->addWidget(rotaIconTile("event_available", kRotaPurple));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppSpacing::xxs);
    lines->addWidget(rotaText(driverRotaAvailabilityEntryLabel(request), 15, AppWeight::bold,
                              AppPalette::ink, "availabilityTitleLabel"));
    // A missing type name and an empty one both end up as the general word, so the line below the
    // title is never blank.
    QString detail = request.availabilityTypeName.value_or(QString());
    if (detail.isEmpty())
        detail = QStringLiteral("Availability");
    // The times are written in the company's clock, as elsewhere on the page, and are left out for
    // a request that covers the whole day.
    if (!request.allDay)
        detail += QStringLiteral(" · ") + m_hub->clock.formatTime(request.startAt)
            + QStringLiteral(" – ") + m_hub->clock.formatTime(request.endAt);
    lines->addWidget(rotaText(detail, AppType::label, AppWeight::regular, AppPalette::slate,
                              "availabilityDetailLabel"));
    row->addLayout(lines, 1);
    return widget;
}
