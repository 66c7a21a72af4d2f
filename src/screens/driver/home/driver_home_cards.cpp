/*
 * Builds the cards of the driver's home page: today's shift, the day's progress, and two notices
 * with one button each. A card gets its values and callbacks in its constructor, makes its child
 * widgets there and wraps them in a DriverHomeSurfaceCard. What depends on width is settled later:
 * resizeEvent moves the time badge, swaps the step size or moves the confirm button, and acts on
 * widgets the constructor left in members. The two text functions turn a state into wording and
 * keep nothing. The classes in the unnamed namespace do the custom painting for the ring, the step
 * circles and their connectors.
 */
#include "screens/driver/home/driver_home_cards.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <optional>

#include "widgets/driver_home_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

// Compared with the width inside the card's padding, so the card itself has to be 332 wide (300 +
// 2 * 16) before the badge moves beside the details.
constexpr int kBadgeBesideFromWidth = 300;
// DriverHomeSurfaceCard's padding on each side.
constexpr int kCardPadding = 16;

// The object name is optional and read as Latin-1, so only plain literals belong here. The label
// has no parent until the caller adds it to a layout.
QLabel *homeCardLabel(const QString &text, int size, AppWeight::Weight weight, const QColor &color,
                      const char *name = nullptr)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    if (name != nullptr)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A grey icon with at most two lines of grey text.
QWidget *homeShiftDetailRow(const QString &icon, const QString &text, const char *name)
{
    auto *row = new QWidget;
    auto *layout = OfficeLayouts::row(row, 8);
    auto *glyph = MaterialIcons::label(icon, 18, AppPalette::slate);
    layout->addWidget(glyph, 0, Qt::AlignTop);
    QLabel *label = homeCardLabel(text, AppType::body, AppWeight::regular, AppPalette::slate, name);
    // The cap comes from the label's own font, so it follows the type size: a line spacing of 20
    // gives 2 * 20 + 2 = 42 pixels. Longer text is cut off there without an ellipsis.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2 + 2);
    layout->addWidget(label, 1);
    return row;
}

// The ring of the shift's elapsed share around a clock.
class HomeRemainingRing final : public QWidget
{
public:
    // Expects a share from 0 to 1; the value is stored as given and not limited here or in
    // paintEvent.
    explicit HomeRemainingRing(double progress)
        : m_progress(progress)
    {
        setFixedSize(76, 76);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 7 wide pen is centred on the outline, so 3.5 of it falls outside. The inset of 5
        // keeps that and the smoothed edge within the 76 pixel widget.
        const QRectF ring = QRectF(rect()).adjusted(5, 5, -5, -5);
        painter.setPen(QPen(DriverHomeProgressCard::paleSegment, 7));
        painter.drawEllipse(ring);
        painter.setPen(QPen(AppPalette::brandBlue, 7, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 90 * 16 puts the arc at the top and the negative span runs it clockwise: a
        // progress of 0.25 gives -1440, a quarter turn that ends at three o'clock.
        painter.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::statusBackground(AppPalette::brandBlue));
        // The ring's rectangle is 66 wide, so this disc is 46 wide and leaves a pale gap of 6.5 to
        // the ring's inner edge.
        painter.drawEllipse(ring.adjusted(10, 10, -10, -10));
        painter.setPen(AppPalette::brandBlue);
        painter.setFont(MaterialIcons::font(24));
        // The string is an icon name that the icon font set just above draws as one glyph; with a
        // text font the word itself would appear.
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("schedule"));
    }

private:
    double m_progress;
};

// One step's circle.
class HomeStepIndicator final : public QWidget
{
public:
    explicit HomeStepIndicator(DriverHomeProgressStepState state)
        : m_state(state)
    {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Leaves a circle 24 wide and room for the outer half of the widest pen, 1.25 of 2.5.
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        switch (m_state) {
        case DriverHomeProgressStepState::complete:
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppPalette::brandBlue);
            painter.drawEllipse(circle);
            painter.setPen(AppPalette::white);
            painter.setFont(MaterialIcons::font(16));
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("check"));
            break;
        case DriverHomeProgressStepState::current:
            painter.setPen(QPen(AppPalette::brandBlue, 2.5));
            painter.setBrush(AppPalette::white);
            painter.drawEllipse(circle);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppPalette::brandBlue);
            painter.drawEllipse(QRectF(rect()).center(), 5, 5);
            break;
        // Takes the states that are neither complete nor current. Unavailable steps don't get this
        // far, because DriverHomeProgressCard drops them before it builds the row.
        default:
            painter.setPen(QPen(DriverHomeProgressCard::paleSegment, 2));
            painter.setBrush(AppPalette::white);
            painter.drawEllipse(circle);
            break;
        }
    }

private:
    DriverHomeProgressStepState m_state;
};

// The steps side by side with the connectors drawn behind them, level with the indicators.
class HomeStepsRow final : public QWidget
{
public:
    // Expects one segment fewer than steps, as segmentColors delivers; paintEvent works out the
    // number of slots from the segments alone.
    HomeStepsRow(QList<DriverHomeProgressStep> steps, QList<QColor> segments)
        : m_steps(std::move(steps))
        , m_segments(std::move(segments))
    {
        m_layout = OfficeLayouts::row(this, 0);
        // Builds the first set of steps. The layout has to exist by now, since setCompact fills
        // it.
        setCompact(false);
    }

    // Rebuilds the steps one size smaller (or back) when the choice changes.
    void setCompact(bool compact)
    {
        // An empty optional equals neither true nor false, so the first call always builds. After
        // that a resize that leaves the choice unchanged costs nothing.
        if (m_compact == compact)
            return;
        m_compact = compact;
        // takeAt hands over the layout item but doesn't delete the widget it holds, so both are
        // deleted here. Without the first delete the old steps would stay visible under the new
        // ones.
        while (QLayoutItem *item = m_layout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        // The equal stretch is meant to give the steps equal slots, which paintEvent relies on to
        // find the circles without asking the child widgets.
        for (const DriverHomeProgressStep &step : std::as_const(m_steps))
            m_layout->addWidget(node(step), 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A single step has no neighbour to be connected to.
        if (m_segments.isEmpty())
            return;
        QPainter painter(this);
        // Segments plus one is the number of steps. With four steps on 400 pixels a slot is 100
        // wide and the circles' centres lie at 50, 150, 250 and 350.
        const double slot = double(width()) / double(m_segments.size() + 1);
        // Half the indicator's height of 28. It holds because the row and the step layouts have no
        // top margin above the indicator; a new margin there has to be added here.
        const double y = 14;
        for (qsizetype i = 0; i < m_segments.size(); ++i) {
            painter.setPen(QPen(m_segments.at(i), 2));
            // The 16 is the indicator's half width of 14 plus a gap of 2. With slots of 100 the
            // first line runs from 66 to 134, between the centres at 50 and 150.
            const double from = slot * (double(i) + 0.5) + 16;
            const double to = slot * (double(i) + 1.5) - 16;
            painter.drawLine(QPointF(from, y), QPointF(to, y));
        }
    }

private:
    QWidget *node(const DriverHomeProgressStep &step)
    {
        // Reads the optional without a check, so setCompact has to store the choice before it
        // calls this.
        const bool compact = *m_compact;
        auto *node = new QWidget;
        node->setObjectName(QStringLiteral("progressStep"));
        node->setAccessibleName(step.semanticsLabel);
        node->setProperty("stepTitle", step.title);
        auto *layout = new QVBoxLayout(node);
        layout->setContentsMargins(AppSpacing::xxs, 0, AppSpacing::xxs, 0);
        layout->setSpacing(compact ? 4 : 8);
        layout->addWidget(new HomeStepIndicator(step.state), 0, Qt::AlignHCenter);
        // Steps that are done or under way get dark titles and blue status text, the rest grey;
        // bold is kept for the current step alone.
        const bool strong = step.state == DriverHomeProgressStepState::complete
            || step.state == DriverHomeProgressStepState::current;
        QLabel *title = homeCardLabel(
            step.title, compact ? 12 : 13,
            step.state == DriverHomeProgressStepState::current ? AppWeight::bold
                                                               : AppWeight::semiBold,
            strong ? AppPalette::ink : AppPalette::slate, "progressStepTitle");
        title->setAlignment(Qt::AlignHCenter);
        layout->addWidget(title);
        // A step without status text gets no label at all, so the columns can differ in height.
        if (!step.statusText.isEmpty()) {
            auto *status = new QLabel(step.statusText);
            status->setObjectName(QStringLiteral("progressStepStatus"));
            OfficeFonts::apply(status, compact ? 11 : AppType::caption, AppWeight::medium,
                               strong ? AppPalette::brandBlue : AppPalette::slate);
            status->setAlignment(Qt::AlignHCenter);
            layout->addWidget(status);
        }
        // Takes up the spare height at the bottom, which keeps the circles of short and tall
        // columns on the line the connectors are drawn on.
        layout->addStretch(1);
        return node;
    }

    QList<DriverHomeProgressStep> m_steps;
    QList<QColor> m_segments;
    QHBoxLayout *m_layout = nullptr;
    std::optional<bool> m_compact;
};

} // namespace

// There is no default case, so a compiler can warn when a new label is added to the enum without a
// text here.
QString driverHomeHeroText(DriverHomeHeroLabel label)
{
    switch (label) {
    case DriverHomeHeroLabel::noShiftToday:
        return QStringLiteral("No shift today");
    case DriverHomeHeroLabel::shiftStartsSoon:
        return QStringLiteral("Shift starts soon");
    case DriverHomeHeroLabel::waitingForArrival:
        return QStringLiteral("Waiting for arrival");
    case DriverHomeHeroLabel::readyToBegin:
        return QStringLiteral("Ready to begin");
    case DriverHomeHeroLabel::plimSorraRequired:
        return QStringLiteral("Plimsorra required");
    case DriverHomeHeroLabel::plimSorraInProgress:
        return QStringLiteral("Plimsorra in progress");
    case DriverHomeHeroLabel::shiftInProgress:
        return QStringLiteral("Shift in progress");
    case DriverHomeHeroLabel::shiftComplete:
        // Leaves for the return after the switch, which also answers for a value that none of the
        // cases names.
        break;
    }
    return QStringLiteral("Shift complete");
}

// Takes over the actions widget, which either goes into the content page or is deleted. Both pages
// are built whatever the state, so that crossFadeFrom has two pages to blend.
DriverHomeTodayShiftCard::DriverHomeTodayShiftCard(Values values, QWidget *actions,
                                                   std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent)
    , m_values(std::move(values))
    , m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("todayShiftCard"));
    auto *outer = OfficeLayouts::column(this);
    m_stack = new QStackedWidget;
    auto *skeleton = new QWidget;
    skeleton->setObjectName(QStringLiteral("shiftCardSkeleton"));
    auto *bars = new QVBoxLayout(skeleton);
    // Three bars of uneven length stand in for lines of text; the radius of 7 is half their height
    // and rounds the ends fully.
    for (const int width : {120, 220, 160}) {
        auto *bar = new QFrame;
        bar->setFixedSize(width, 14);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;")
                               .arg(AppPalette::css(DriverHomeProgressCard::paleSegment)));
        bars->addWidget(bar);
    }
    bars->addStretch(1);
    // The skeleton has to be added first: showsSkeleton and crossFadeFrom take index 0 for it and
    // index 1 for the content.
    m_stack->addWidget(skeleton);
    // A loading card shows no actions, so the widget is deleted and the pointer cleared, which
    // makes buildContent skip it. The caller must not use its own pointer to the widget after
    // this.
    if (m_values.loading) {
        delete actions;
        actions = nullptr;
    }
    m_stack->addWidget(buildContent(actions));
    m_stack->setCurrentIndex(m_values.loading ? 0 : 1);
    outer->addWidget(new DriverHomeSurfaceCard(m_stack));
}

DriverHomeTodayShiftCard::~DriverHomeTodayShiftCard() = default;

// The card already stands on its final page; the argument says which page was visible before, and
// the fade runs from that one. Nothing happens when both are the same, as with a skeleton
// following a skeleton, or while m_fade is set.
void DriverHomeTodayShiftCard::crossFadeFrom(bool skeletonShown)
{
    const int to = m_stack->currentIndex();
    const int from = skeletonShown ? 0 : 1;
    if (from == to || m_fade)
        return;
    QWidget *leaving = m_stack->widget(from);
    QWidget *arriving = m_stack->widget(to);
    auto *leavingOpacity = new QGraphicsOpacityEffect(leaving);
    auto *arrivingOpacity = new QGraphicsOpacityEffect(arriving);
    // Starts the arriving page fully transparent, before it is raised, so that it can't flash over
    // the leaving one.
    arrivingOpacity->setOpacity(0);
    leaving->setGraphicsEffect(leavingOpacity);
    arriving->setGraphicsEffect(arrivingOpacity);
    // Both pages show, one over the other, while the fade runs; the stack keeps the arriving
    // page on top and its own height.
    auto *pages = qobject_cast<QStackedLayout *>(m_stack->layout());
    pages->setStackingMode(QStackedLayout::StackAll);
    leaving->show();
    arriving->raise();
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(static_cast<int>(crossFadeDuration.count()));
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    // The lambda holds plain pointers to the effects, which belong to their pages. They stay valid
    // because the effects are removed only when the animation has finished and sends no more
    // values.
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [leavingOpacity, arrivingOpacity](const QVariant &value) {
                const qreal progress = value.toReal();
                leavingOpacity->setOpacity(1.0 - progress);
                arrivingOpacity->setOpacity(progress);
            });
    // Going back to one visible page hides the leaving one again. Setting a null effect deletes
    // the effect object, so the pages paint directly once more and a later fade starts with fresh
    // effects.
    connect(m_fade, &QVariantAnimation::finished, this, [this, pages, leaving, arriving, to] {
        pages->setStackingMode(QStackedLayout::StackOne);
        m_stack->setCurrentIndex(to);
        leaving->setGraphicsEffect(nullptr);
        arriving->setGraphicsEffect(nullptr);
    });
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}

bool DriverHomeTodayShiftCard::showsSkeleton() const
{
    // During a fade this already tells the arriving page, since the current index is not changed
    // to the leaving one.
    return m_stack->currentIndex() == 0;
}

bool DriverHomeTodayShiftCard::badgeBeside() const
{
    return m_heroLayout != nullptr && m_heroLayout->direction() == QBoxLayout::LeftToRight;
}

// Stacks up to three blocks from top to bottom: the shift or the empty text, the attendance
// notice, and the actions. Any of them can be missing, and the page is then simply shorter.
QWidget *DriverHomeTodayShiftCard::buildContent(QWidget *actions)
{
    auto *content = new QWidget;
    auto *layout = OfficeLayouts::column(content, 12);
    // Both values are required because buildHero dereferences them without asking again. If one is
    // missing and the empty state isn't wanted either, the page starts with the notice or the
    // actions.
    if (m_values.shift && m_values.scheduleLabel) {
        layout->addWidget(buildHero());
    } else if (m_values.showEmptyState) {
        layout->addWidget(homeCardLabel(QStringLiteral("No shift today"), AppType::title,
                                        AppWeight::bold, AppPalette::ink, "emptyTitleLabel"));
        layout->addWidget(homeCardLabel(QStringLiteral("No shift is scheduled for today."),
                                        AppType::body, AppWeight::regular, AppPalette::slate,
                                        "emptyTextLabel"));
    }
    if (m_values.attendanceNotice && !m_values.attendanceNotice->isEmpty()) {
        auto *notice = new QFrame;
        notice->setObjectName(QStringLiteral("attendanceNotice"));
        // The selector names this frame only; a bare background rule would also reach the labels
        // and the button inside it.
        notice->setStyleSheet(
            QStringLiteral("QFrame#attendanceNotice { background: %1; border-radius: 12px; }")
                .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::amber))));
        auto *row = new QHBoxLayout(notice);
        row->addWidget(MaterialIcons::label(QStringLiteral("info"), 18, AppPalette::amber), 0,
                       Qt::AlignTop);
        row->addWidget(homeCardLabel(*m_values.attendanceNotice, AppType::label, AppWeight::medium,
                                     AppPalette::ink, "attendanceNoticeLabel"),
                       1);
        // The button is part of the notice, so a permitted retry without a notice text shows
        // nothing.
        if (m_values.retryAllowed) {
            auto *retry = new QPushButton(QStringLiteral("Retry"));
            retry->setObjectName(QStringLiteral("retryButton"));
            retry->setFlat(true);
            connect(retry, &QPushButton::clicked, this, [this] {
                // Calling an empty std::function throws, so a card made without a callback has to
                // be caught here.
                if (m_onRetry)
                    m_onRetry();
            });
            row->addWidget(retry);
        }
        layout->addWidget(notice);
    }
    if (actions != nullptr)
        layout->addWidget(actions);
    return content;
}

// Call only with a shift and a schedule label present. It fills m_hero and m_heroLayout, and the
// badge members when there is time remaining; placeBadge later works on these.
QWidget *DriverHomeTodayShiftCard::buildHero()
{
    m_hero = new QWidget;
    m_hero->setObjectName(QStringLiteral("shiftHeroBody"));
    m_heroLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_hero);
    m_heroLayout->setContentsMargins(0, 0, 0, 0);
    m_heroLayout->setSpacing(AppSpacing::md);

    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("shiftDetails"));
    auto *column = OfficeLayouts::column(details, 8);
    auto *eyebrowRow = new QHBoxLayout;
    auto *calendar = MaterialIcons::label(QStringLiteral("event"), 14, AppPalette::white);
    calendar->setFixedSize(24, 24);
    calendar->setAlignment(Qt::AlignCenter);
    calendar->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                                .arg(AppPalette::css(AppPalette::brandBlue)));
    eyebrowRow->addWidget(calendar);
    auto *eyebrow = new QLabel(m_values.eyebrow.value_or(QStringLiteral("TODAY'S SHIFT")));
    eyebrow->setObjectName(QStringLiteral("eyebrowLabel"));
    OfficeFonts::apply(eyebrow, AppType::caption, AppWeight::bold, AppPalette::brandBlue);
    applyDriverEyebrow(eyebrow);
    eyebrowRow->addWidget(eyebrow, 1);
    column->addLayout(eyebrowRow);
    column->addWidget(homeCardLabel(*m_values.scheduleLabel, 26, AppWeight::bold, AppPalette::ink,
                                    "scheduleLabel"));
    // Trimming serves the test alone: a blank name gives no row, while any other name is shown
    // with its spaces as it came.
    if (m_values.depotName && !m_values.depotName->trimmed().isEmpty())
        column->addWidget(
            homeShiftDetailRow(QStringLiteral("place"), *m_values.depotName, "depotLabel"));
    if (m_values.checkInText)
        column->addWidget(homeShiftDetailRow(QStringLiteral("check_circle_outline"),
                                             *m_values.checkInText, "checkInLabel"));
    // Missing notes and notes of nothing but spaces both end as an empty string and give no row.
    // Unlike the depot name, the trimmed text is what is shown.
    const QString notes = m_values.shift->notes.value_or(QString()).trimmed();
    if (!notes.isEmpty())
        column->addWidget(homeShiftDetailRow(QStringLiteral("notes"), notes, "notesLabel"));
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("statusPill"));
    pill->setStyleSheet(
        QStringLiteral("QFrame#statusPill { background: %1; border-radius: 14px; }")
            .arg(AppPalette::css(AppPalette::statusBackground(AppPalette::brandBlue))));
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(10, AppSpacing::xs, AppSpacing::md, AppSpacing::xs);
    auto *dot = new QFrame;
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;")
                           .arg(AppPalette::css(AppPalette::brandBlue)));
    pillRow->addWidget(dot);
    pillRow->addWidget(homeCardLabel(driverHomeHeroText(m_values.hero), AppType::label,
                                     AppWeight::semiBold, AppPalette::brandBlue,
                                     "statusPillLabel"));
    // The left alignment keeps the pill as wide as its text; without it the column would stretch
    // it over the full width.
    column->addWidget(pill, 0, Qt::AlignLeft);
    m_heroLayout->addWidget(details, 3);

    // The divider and the badge are made together or not at all, so placeBadge can test the badge
    // alone before it touches both.
    if (m_values.remaining) {
        m_badgeDivider = new QFrame;
        m_badgeDivider->setFrameShape(QFrame::VLine);
        m_badgeDivider->setStyleSheet(
            QStringLiteral("color: %1;").arg(AppPalette::css(DriverHomeProgressCard::paleSegment)));
        m_heroLayout->addWidget(m_badgeDivider);
        m_badge = new QWidget;
        m_badge->setObjectName(QStringLiteral("remainingTimeBadge"));
        auto *badge = OfficeLayouts::column(m_badge);
        badge->addWidget(new HomeRemainingRing(m_values.remaining->progress), 0, Qt::AlignHCenter);
        auto *label = new QLabel(m_values.remaining->label);
        label->setObjectName(QStringLiteral("remainingTimeLabel"));
        OfficeFonts::apply(label, AppType::bodyLarge, AppWeight::bold, AppPalette::ink);
        label->setAlignment(Qt::AlignHCenter);
        badge->addWidget(label);
        auto *until = new QLabel(QStringLiteral("until shift ends"));
        OfficeFonts::apply(until, AppType::caption, AppWeight::regular, AppPalette::slate);
        until->setAlignment(Qt::AlignHCenter);
        badge->addWidget(until);
        // With the stretch of 3 on the details, the badge side gets about two fifths of the free
        // width while the two stand side by side.
        m_heroLayout->addWidget(m_badge, 2, Qt::AlignCenter);
    }
    return m_hero;
}

void DriverHomeTodayShiftCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBadge();
}

// Runs from resizeEvent, so the arrangement follows each change of the card's width. It has
// nothing to do without a hero or without a badge.
void DriverHomeTodayShiftCard::placeBadge()
{
    if (m_heroLayout == nullptr || m_badge == nullptr)
        return;
    // The width the hero body has inside the card's padding, whether or not it is laid out yet.
    const int available = width() - 2 * kCardPadding;
    // A card 332 wide leaves 300 and puts the badge beside the details; at 331 only 299 is left
    // and the badge goes below.
    const bool beside = available >= kBadgeBesideFromWidth;
    m_heroLayout->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The line is vertical and separates columns only, so it is hidden once the badge stands
    // underneath.
    m_badgeDivider->setVisible(beside);
}

DriverHomeProgressCard::DriverHomeProgressCard(QList<DriverHomeProgressStep> steps, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("progressCard"));
    // Unavailable steps are dropped before anything is counted, so the neighbours of a dropped
    // step become neighbours of each other and get one connector between them.
    for (const DriverHomeProgressStep &step : steps) {
        if (step.state != DriverHomeProgressStepState::unavailable)
            m_steps.append(step);
    }
    auto *outer = OfficeLayouts::column(this);
    if (m_steps.isEmpty()) {
        // An explicit hide keeps the card hidden when its parent is shown later. m_row is not set
        // on this path, which is why resizeEvent tests it.
        hide();
        return;
    }
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 14);
    QLabel *title
        = DriverHomeVisual::sectionTitle(QStringLiteral("Today's progress"), "progressTitleLabel");
    column->addWidget(title);
    // The colours are worked out from m_steps, so this has to come after the filtering above.
    m_row = new HomeStepsRow(m_steps, segmentColors());
    column->addWidget(m_row);
    outer->addWidget(new DriverHomeSurfaceCard(body));
}

DriverHomeProgressCard::~DriverHomeProgressCard() = default;

void DriverHomeProgressCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_compact = width() < compactBelowWidth;
    // The cast holds because the constructor is the one place that sets m_row, and it stores a
    // HomeStepsRow. That class is local to this source file.
    if (m_row != nullptr)
        static_cast<HomeStepsRow *>(m_row)->setCompact(m_compact);
}

// Gives one colour for each gap, taken from the step on its left. Complete, complete, current and
// one more step give blue, blue, pale; a single step gives an empty list.
QList<QColor> DriverHomeProgressCard::segmentColors() const
{
    QList<QColor> colors;
    for (qsizetype i = 0; i + 1 < m_steps.size(); ++i)
        colors.append(m_steps.at(i).state == DriverHomeProgressStepState::complete
                          ? AppPalette::brandBlue
                          : paleSegment);
    return colors;
}

DriverHomeArrivalFallbackNotice::DriverHomeArrivalFallbackNotice(bool busy, bool enabled,
                                                                 std::function<void()> onConfirm,
                                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("arrivalFallbackNotice"));
    auto *body = new QWidget;
    auto *column = OfficeLayouts::column(body, 8);
    m_row = new QHBoxLayout;
    m_row->setSpacing(AppSpacing::md);
    m_row->addWidget(
        MaterialIcons::label(QStringLiteral("location_searching"), 22, AppPalette::brandBlue));
    m_row->addWidget(homeCardLabel(QStringLiteral("Automatic arrival couldn't be confirmed."),
                                   AppType::body, AppWeight::medium, AppPalette::ink,
                                   "arrivalFallbackText"),
                     1);
    column->addLayout(m_row);
    // Second line for the button on narrow cards. The stretch pushes the button to the right, and
    // while the button sits beside the text the line holds nothing else.
    m_under = new QHBoxLayout;
    m_under->addStretch(1);
    column->addLayout(m_under);
    m_button = new QPushButton(busy ? QStringLiteral("…") : QStringLiteral("Confirm arrival"));
    m_button->setObjectName(QStringLiteral("confirmArrivalButton"));
    // While busy the button stays disabled even if enabled is true, so a second tap can't call the
    // callback again.
    m_button->setEnabled(enabled && !busy);
    connect(m_button, &QPushButton::clicked, this, [onConfirm = std::move(onConfirm)] {
        if (onConfirm)
            onConfirm();
    });
    // The button starts beside the text, and placeButton at the end of the constructor and on each
    // resize decides whether it stays there.
    m_row->addWidget(m_button);
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new DriverHomeSurfaceCard(body));
    placeButton();
}

DriverHomeArrivalFallbackNotice::~DriverHomeArrivalFallbackNotice() = default;

void DriverHomeArrivalFallbackNotice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

void DriverHomeArrivalFallbackNotice::placeButton()
{
    const bool inRow = width() >= rowFromWidth;
    // Moves the button only when the width crosses rowFromWidth; other resizes leave the layouts
    // alone.
    if (inRow == m_inRow)
        return;
    // removeWidget only takes the button out of the layout and neither deletes nor hides it. Both
    // lines belong to the same body widget, so its parent and its click connection stay as they
    // are.
    m_inRow = inRow;
    (inRow ? m_under : m_row)->removeWidget(m_button);
    (inRow ? m_row : m_under)->addWidget(m_button);
}

// Names one obstacle at a time, the first that fails in the order permission, always allowed,
// precise location, battery. With precise location off and the battery restricted as well, the
// driver reads about precise location first and about the battery once that is solved.
QString driverHomeGeofenceMessage(const BackgroundArrivalReadiness &readiness)
{
    switch (readiness.permissionState) {
    case GeofencePermissionState::denied:
    case GeofencePermissionState::permanentlyDenied:
    case GeofencePermissionState::restricted:
        return QStringLiteral("Allow location access so PlimSorra can record arrival when the app "
                              "is fully closed.");
    case GeofencePermissionState::servicesOff:
        return QStringLiteral("Turn on Location Services so PlimSorra can record arrival when the "
                              "app is fully closed.");
    // The remaining permission states don't settle the answer, so the separate flags below decide.
    default:
        break;
    }
    if (!readiness.alwaysAllowed)
        return QStringLiteral("Allow Location → Always so PlimSorra can record arrival when the "
                              "app is fully closed.");
    if (!readiness.preciseLocationEnabled)
        return QStringLiteral("Turn on Precise Location for PlimSorra so automatic arrival can "
                              "confirm you are on site.");
    if (!readiness.batteryUnrestricted)
        return QStringLiteral("Disable battery restrictions for PlimSorra so arrival works when "
                              "the app is closed.");
    return QStringLiteral("Automatic arrival is enabled when the app is closed.");
}

// The message comes ready made from the caller. The button stays in the text's row at any width,
// so this notice needs no resize handling.
DriverHomeGeofenceNotice::DriverHomeGeofenceNotice(const QString &message, bool busy,
                                                   std::function<void()> onEnable, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("geofenceActionNotice"));
    auto *body = new QWidget;
    auto *row = OfficeLayouts::row(body, 12);
    row->addWidget(MaterialIcons::label(QStringLiteral("location_on"), 22, AppPalette::brandBlue),
                   0, Qt::AlignTop);
    row->addWidget(homeCardLabel(message, AppType::body, AppWeight::regular, AppPalette::ink,
                                 "geofenceNoticeText"),
                   1);
    auto *enable = new QPushButton(busy ? QStringLiteral("…") : QStringLiteral("Enable"));
    enable->setObjectName(QStringLiteral("geofenceEnableButton"));
    enable->setFlat(true);
    // The dots replace the button's text while busy, and the button takes no taps until a notice
    // is built with busy off.
    enable->setEnabled(!busy);
    // The callback is moved into the connection and lives as long as that does; an empty one makes
    // the tap do nothing.
    connect(enable, &QPushButton::clicked, this, [onEnable = std::move(onEnable)] {
        if (onEnable)
            onEnable();
    });
    row->addWidget(enable);
    auto *outer = OfficeLayouts::column(this);
    outer->addWidget(new DriverHomeSurfaceCard(body));
}

DriverHomeGeofenceNotice::~DriverHomeGeofenceNotice() = default;
