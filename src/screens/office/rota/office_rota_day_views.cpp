/*
 * Builds the single-day rota: a strip of day chips, and a list that stacks each driver's shift
 * cards and lets a card be dragged to another driver. Chips and cards only emit signals; the list
 * adds the shift, driver or day and passes the request on through m_actions, changing no rota data
 * itself. It watches its cards through an event filter: a press notes the held card, moves pick a
 * drop cell and redraw the drag layer, and the release reports the move. Those steps share
 * m_heldCard, m_drag and m_dropCell, which endDrag resets together.
 */
#include "screens/office/rota/office_rota_day_views.h"

#include <QFont>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "rota/office_rota_presentation.h"
#include "rota/shift_formatters.h"
#include "widgets/office_detail_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_style.h"

namespace office_rota_day_views_detail {

namespace P = AppPalette;

// Room around a narrow cell's shifts, more than the grid gives: a finger needs it.
constexpr int kCellPadding = 6;

// A card's line lets presses through to the card, which is tapped and dragged as a whole.
QLabel *rotaDayLabel(const QString &text, int size, AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeDetailParts::text(text, size, weight, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Makes a flat text button for a card. The button takes its own mouse events, so pressing it
// neither starts a drag of the card nor opens the shift for editing.
QPushButton *rotaChipButton(const QString &text, const char *name, const QColor &color)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; "
                                         "border: none; font-weight: 600; min-height: 28px; "
                                         "padding: 0px 6px; }")
                              .arg(P::css(color)));
    return button;
}

// Compact, the least width is the label's own: the app's style sheet gives every button a
// floor for its width, which a row of chips takes as each chip's least width, however long its
// label, and squeezes the chips to it rather than scrolling.
QString rotaDayChipStyle(bool selected, bool compact, int labelWidth = 0)
{
    const QString fill = selected
        ? QStringLiteral("background: %1; color: %2; border: 1px solid %2; font-weight: 600;")
              .arg(P::css(P::statusBackground(P::brandBlue)), P::css(P::brandBlue))
        : QStringLiteral("background: white; color: %1; border: 1px solid %2;")
              .arg(P::css(P::ink), P::css(P::borderBlue));
    // The arguments are filled in one after another, and the width fragment is complete before it
    // is inserted. Compact with a label width of 48 gives a 12px font and "min-width: 48px;";
    // otherwise the font is 13px and no least width is written.
    return QStringLiteral("QPushButton { %1 border-radius: 10px; font-size: %2px; "
                          "min-height: 36px; padding: 0px 6px;%3 }")
        .arg(fill)
        .arg(compact ? 12 : 13)
        .arg(compact ? QStringLiteral(" min-width: %1px;").arg(labelWidth) : QString());
}

// What a drag over the day list draws above it: the tint of the cell it would drop on and the
// raised card under the pointer.
class RotaDayDragLayer final : public QWidget
{
public:
    explicit RotaDayDragLayer(QWidget *parent)
        : QWidget(parent)
    {
        // While shown, the layer covers the whole list, so it must not take mouse events away from
        // the cards beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Both rectangles are in the list's coordinates, which are also the layer's, because showDrag
    // gives the layer the list's own rect. A null target means there is no cell to drop on.
    QRect target;
    QRect card;
    QColor accent;
    QString schedule;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!target.isNull())
            paintRotaDropTarget(painter, target);
        // Painted after the tint so that the card lies over it where the two overlap.
        paintRotaDragCard(painter, card, accent, schedule);
    }
};

} // namespace office_rota_day_views_detail

namespace ordv = office_rota_day_views_detail;

// Makes one chip per day. Compact chips keep the width of their label and scroll sideways;
// otherwise they share the full width.
OfficeRotaDaySelector::OfficeRotaDaySelector(const CompanyClock &clock,
                                             const QList<CompanyDateTime> &days,
                                             const QDate &selected, bool compact, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rotaDaySelector"));
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("rotaDayChipStrip"));
    auto *row = OfficeLayouts::row(strip, 8);
    for (const CompanyDateTime &day : days) {
        const QDate date = OfficeRotaPresentation::dayDate(clock, day);
        // Noon stands for the day, well away from midnight, where a clock change could move the
        // label to a neighbouring date.
        auto *chip = new QPushButton(clock.formatDayLabel(clock.combineLocal(date, 12, 0)));
        chip->setObjectName(QStringLiteral("rotaDayChip"));
        const bool isSelected = date == selected;
        chip->setProperty("selected", isSelected);
        chip->setProperty("date", date);
        chip->setStyleSheet(ordv::rotaDayChipStyle(isSelected, compact));
        // Ignored drops the label's preferred width, so with the equal stretch given below seven
        // chips each take about a seventh of the row, however long their labels are.
        chip->setSizePolicy(compact ? QSizePolicy::Fixed : QSizePolicy::Ignored,
                            QSizePolicy::Fixed);
        if (compact) {
            // The label measured in the style sheet's font.
            chip->ensurePolished();
            // The style has to be set and polished before this, or the metrics would be those of
            // another font. One pixel is added to spare: a label measuring 52 gets a least width
            // of 53.
            const int label = chip->fontMetrics().horizontalAdvance(chip->text()) + 1;
            // The same style again, now with the measured width in place of the 0 used for
            // measuring.
            chip->setStyleSheet(ordv::rotaDayChipStyle(isSelected, compact, label));
        }
        connect(chip, &QPushButton::clicked, this, [this, date] { Q_EMIT daySelected(date); });
        row->addWidget(chip, compact ? 0 : 1);
        m_chips.append(chip);
    }
    auto *outer = OfficeLayouts::column(this);
    if (!compact) {
        outer->addWidget(strip);
        return;
    }
    // The stretch takes up spare room on the right, so a few chips stay packed to the left when
    // the strip is wider than they need.
    row->addStretch(1);
    // The week runs past a phone's edge.
    outer->addWidget(officeSidewaysStrip(strip, QStringLiteral("rotaDayChipsScroll")));
}

OfficeRotaDaySelector::~OfficeRotaDaySelector() = default;

// Lays out one shift from top to bottom: schedule, detail lines, then buttons. chipActions decides
// what the card offers, and the card reads it only here, so a changed shift needs a new card.
OfficeRotaShiftCard::OfficeRotaShiftCard(const Shift &shift, const CompanyClock &clock,
                                         const QHash<QString, QString> &registrations,
                                         const QList<ShiftNotePreset> &presets, QWidget *parent)
    : QFrame(parent)
    , m_shift(shift)
{
    namespace R = OfficeRotaPresentation;
    setObjectName(QStringLiteral("rotaShiftCard"));
    setProperty("shiftId", shift.id);
    const QColor accent = QColor::fromRgba(R::accent(shift, presets));
    setStyleSheet(QStringLiteral("#rotaShiftCard { background: %1; border: 1px solid %2; "
                                 "border-radius: 12px; }")
                      .arg(ordv::P::css(ordv::P::statusBackground(accent)),
                           ordv::P::css(ordv::P::statusBorder(accent))));
    const R::ChipActions actions = R::chipActions(shift);
    // Kept for mouseReleaseEvent, which opens the editor only if the shift could be edited when
    // the card was built.
    m_editable = actions.edit;
    if (m_editable)
        setCursor(Qt::PointingHandCursor);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, AppSpacing::sm, AppSpacing::sm, 6);
    layout->setSpacing(AppSpacing::xxs);
    auto *top = new QHBoxLayout;
    QLabel *schedule = ordv::rotaDayLabel(ShiftFormatters::scheduleLabel(shift, clock),
                                          AppType::label, AppWeight::bold, ordv::P::ink);
    schedule->setObjectName(QStringLiteral("rotaShiftSchedule"));
    // A shift that cannot be edited has its schedule struck through; the font is copied, changed
    // and set back on the label.
    if (!actions.edit) {
        QFont struck = schedule->font();
        struck.setStrikeOut(true);
        schedule->setFont(struck);
    }
    top->addWidget(schedule, 1);
    // The icon is only a sign. Presses are watched on the whole card, and m_drag decides in the
    // list's event filter whether they become a drag.
    if (actions.drag)
        top->addWidget(MaterialIcons::label(QStringLiteral("drag_indicator"), 16, ordv::P::slate));
    layout->addLayout(top);
    const QString notes = shift.notes.value_or(QString()).trimmed();
    const std::optional<QString> nonWorking = ShiftFormatters::rotaNonWorkingLabel(shift, clock);
    const std::optional<QString> vehicle = ShiftFormatters::vehicleDisplay(shift, registrations);
    // Absent values turn into empty strings, which are skipped. A shift whose notes are only
    // spaces, with no non-working label but with a vehicle, gets a single line.
    for (const QString &line :
         {notes, nonWorking.value_or(QString()), vehicle.value_or(QString())}) {
        if (!line.isEmpty())
            layout->addWidget(
                ordv::rotaDayLabel(line, AppType::caption, AppWeight::regular, ordv::P::slate));
    }
    if (shift.isStandbyConfirmed())
        layout->addWidget(ordv::rotaDayLabel(QStringLiteral("Confirmed"), AppType::caption,
                                             AppWeight::bold, ordv::P::green));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::xxs);
    // A removable shift offers Delete alone, whatever the other actions say. Any other shift has
    // Cancel, preceded by Confirm and Swap where they are allowed.
    if (actions.remove) {
        buttons->addWidget(ordv::rotaDayLabel(QStringLiteral("Cancelled"), AppType::caption,
                                              AppWeight::regular, ordv::P::slate));
        buttons->addStretch(1);
        QPushButton *remove
            = ordv::rotaChipButton(QStringLiteral("Delete"), "rotaShiftDelete", ordv::P::red);
        connect(remove, &QPushButton::clicked, this, &OfficeRotaShiftCard::deleteRequested);
        buttons->addWidget(remove);
    } else {
        buttons->addStretch(1);
        if (actions.confirm) {
            QPushButton *confirm = ordv::rotaChipButton(QStringLiteral("Confirm"),
                                                        "rotaShiftConfirm", ordv::P::actionBlue);
            connect(confirm, &QPushButton::clicked, this, &OfficeRotaShiftCard::confirmRequested);
            buttons->addWidget(confirm);
        }
        if (actions.swap) {
            QPushButton *swap = ordv::rotaChipButton(QStringLiteral("Swap"), "rotaShiftSwap",
                                                     ordv::P::actionBlue);
            connect(swap, &QPushButton::clicked, this, &OfficeRotaShiftCard::swapRequested);
            buttons->addWidget(swap);
        }
        QPushButton *cancel = ordv::rotaChipButton(QStringLiteral("Cancel"), "rotaShiftCancel",
                                                   ordv::P::actionBlue);
        connect(cancel, &QPushButton::clicked, this, &OfficeRotaShiftCard::cancelRequested);
        buttons->addWidget(cancel);
    }
    layout->addLayout(buttons);
}

OfficeRotaShiftCard::~OfficeRotaShiftCard() = default;

// Opens the shift on release, and only if the pointer is still over the card, so sliding off
// before letting go cancels the tap. The release that ends a drag does not get here, as the list's
// event filter consumes it.
void OfficeRotaShiftCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_editable && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint()))
        Q_EMIT editRequested();
}

// Builds a name and a cell for each driver, in the order of data->drivers. A cell holds that
// driver's shifts for the day and an "Add" button, and is also what a dragged card can be dropped
// on.
OfficeRotaDayList::OfficeRotaDayList(std::shared_ptr<const OfficeRotaData> data,
                                     const CompanyClock &clock, const CompanyDateTime &day,
                                     bool compact, QWidget *parent)
    : QWidget(parent)
    , m_data(data)
    , m_clock(clock)
    , m_day(day)
{
    setObjectName(QStringLiteral("rotaDayList"));
    // Maps vehicle id to registration once for the whole list, so that the cards need not search
    // the vehicles for their vehicle line.
    QHash<QString, QString> registrations;
    for (const Vehicle &vehicle : data->vehicles)
        registrations.insert(vehicle.id, vehicle.registration);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(compact ? 12 : 16, 8, compact ? 12 : 16, 8);
    layout->setSpacing(0);
    for (qsizetype index = 0; index < data->drivers.size(); ++index) {
        // A copy, because the "Add" handler and m_cells keep the driver after the loop has moved
        // on.
        const AppUser driver = data->drivers.at(index);
        if (index > 0) {
            QFrame *line = OfficeDetailParts::rule();
            line->setObjectName(QStringLiteral("rowDivider"));
            layout->addWidget(line);
        }
        QLabel *name = ordv::rotaDayLabel(driver.displayName, compact ? 16 : 18, AppWeight::bold,
                                          ordv::P::ink);
        name->setObjectName(QStringLiteral("rotaDayDriverName"));
        name->setContentsMargins(0, 10, 0, 0);
        layout->addWidget(name);
        auto *cell = new QWidget;
        cell->setObjectName(QStringLiteral("rotaDayCell"));
        cell->setProperty("driverId", driver.id);
        cell->setMinimumHeight(kMinimumCellHeight);
        auto *cellLayout = new QVBoxLayout(cell);
        cellLayout->setContentsMargins(ordv::kCellPadding, ordv::kCellPadding, ordv::kCellPadding,
                                       ordv::kCellPadding);
        cellLayout->setSpacing(AppSpacing::xs);
        for (const Shift &shift :
             OfficeRotaPresentation::cellShifts(data->shifts, driver.id, day, clock)) {
            auto *card = new OfficeRotaShiftCard(shift, clock, registrations, data->presets);
            // The filter sees the card's mouse events before the card does, which is how a drag
            // can keep its final release from counting as a tap.
            card->installEventFilter(this);
            // The card's signal does not say which shift it is about, so each handler holds a copy
            // of the shift and sends that along.
            connect(card, &OfficeRotaShiftCard::editRequested, this,
                    [this, shift] { Q_EMIT m_actions->editRequested(shift); });
            connect(card, &OfficeRotaShiftCard::confirmRequested, this,
                    [this, shift] { Q_EMIT m_actions->confirmRequested(shift); });
            connect(card, &OfficeRotaShiftCard::swapRequested, this,
                    [this, shift] { Q_EMIT m_actions->swapRequested(shift); });
            connect(card, &OfficeRotaShiftCard::cancelRequested, this,
                    [this, shift] { Q_EMIT m_actions->cancelRequested(shift); });
            connect(card, &OfficeRotaShiftCard::deleteRequested, this,
                    [this, shift] { Q_EMIT m_actions->deleteRequested(shift); });
            cellLayout->addWidget(card);
        }
        auto *add = new QPushButton(QStringLiteral("Add"));
        add->setObjectName(QStringLiteral("rotaDayAddButton"));
        add->setAccessibleName(QStringLiteral("Add shift for ") + driver.displayName);
        add->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, ordv::P::actionBlue));
        add->setProperty("variant", QStringLiteral("text"));
        add->setFixedHeight(kAddButtonHeight);
        // The app's buttons are taller; a cell's "Add" is a line of its own.
        add->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; "
                                          "padding-top: 0px; padding-bottom: 0px; }")
                               .arg(kAddButtonHeight));
        connect(add, &QPushButton::clicked, this,
                [this, driver, day] { Q_EMIT m_actions->addRequested(driver, day); });
        cellLayout->addWidget(add, 0, Qt::AlignLeft);
        layout->addWidget(cell);
        // m_dropCell is an index into this list, so cells are appended in the order drawn and stay
        // in place for as long as a drag may refer to them.
        m_cells.append({cell, driver});
    }
    layout->addStretch(1);
    // The layer is a child of the list but in no layout, so it takes no room. showDrag sizes and
    // raises it when a drag needs it.
    m_dragLayer = new ordv::RotaDayDragLayer(this);
}

OfficeRotaDayList::~OfficeRotaDayList() = default;

// Gives the id of the driver whose cell would take the dragged card, or nothing while m_dropCell
// is -1.
std::optional<QString> OfficeRotaDayList::dropTarget() const
{
    if (m_dropCell < 0)
        return std::nullopt;
    return m_cells.at(m_dropCell).driver.id;
}

// Turns press, move and release on a card into a drag. Returning false lets the card handle the
// event as well; returning true keeps it from the card.
bool OfficeRotaDayList::eventFilter(QObject *watched, QEvent *event)
{
    auto *card = qobject_cast<OfficeRotaShiftCard *>(watched);
    const QEvent::Type type = event->type();
    if (!card
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
            && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Positions are converted from the card to the list, since the cells' geometry and the drag
    // layer use the list's coordinates.
    const QPoint pos = card->mapTo(this, mouse->position().toPoint());
    if (type == QEvent::MouseButtonPress) {
        if (mouse->button() == Qt::LeftButton) {
            m_heldCard = card;
            m_drag.press(pos, card->mapTo(this, QPoint(0, 0)));
        }
        // The card still gets the press, as it may turn out to be a plain tap.
        return false;
    }
    if (card != m_heldCard)
        return false;
    if (type == QEvent::MouseMove) {
        // Until follow accepts the movement as a drag, the event goes on to the card and nothing
        // is drawn.
        if (!(mouse->buttons() & Qt::LeftButton) || !m_drag.follow(pos, card->shift()))
            return false;
        showDrag(card->shift(), pos);
        return true;
    }
    if (mouse->button() != Qt::LeftButton)
        return false;
    // The outcome is copied out before endDrag wipes it. With m_dropCell at 2, target holds a copy
    // of the third cell's entry, and m_dropCell is back at -1 afterwards.
    const bool dragged = m_drag.dragging();
    const Shift shift = card->shift();
    const std::optional<DropCell> target
        = m_dropCell >= 0 ? std::optional(m_cells.at(m_dropCell)) : std::nullopt;
    endDrag();
    // The button was released without a drag, so the event passes to the card, whose own release
    // handler can treat it as a tap.
    if (!dragged)
        return false;
    // The move may lead to this list being replaced: nothing of it is read after the signal.
    if (target)
        Q_EMIT m_actions->moveRequested(shift, target->driver, m_day);
    // Also true when the card was let go over no accepting cell: nothing moves, and the release
    // must still not open the editor.
    return true;
}

// Works out the drop cell afresh for each move and redraws the layer to match.
void OfficeRotaDayList::showDrag(const Shift &shift, QPoint pos)
{
    // Cleared first, so that leaving a cell for a gap, a driver's name or a cell that refuses the
    // shift drops the earlier target.
    m_dropCell = -1;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        const DropCell &candidate = m_cells.at(i);
        // A cell counts only if it is under the pointer and its driver may take the shift that
        // day. The cells are stacked by the layout without overlapping, so the loop finds one
        // match at most.
        if (candidate.cell->geometry().contains(pos)
            && OfficeRotaPresentation::acceptsDrop(m_clock, candidate.driver, shift, m_day))
            m_dropCell = int(i);
    }
    // The card is faded on the first move of a drag; later moves find the effect in place and do
    // not create another. The card owns the effect.
    if (m_heldCard && !m_heldCard->graphicsEffect()) {
        auto *lifted = new QGraphicsOpacityEffect(m_heldCard);
        lifted->setOpacity(OfficeRotaShiftDrag::kLiftedOpacity);
        m_heldCard->setGraphicsEffect(lifted);
    }
    auto *layer = static_cast<ordv::RotaDayDragLayer *>(m_dragLayer);
    // Without a drop cell the rectangle is null, and the layer then paints the card without a
    // tint.
    layer->target = m_dropCell >= 0 ? m_cells.at(m_dropCell).cell->geometry() : QRect();
    layer->card = m_drag.cardRect();
    layer->accent = QColor::fromRgba(OfficeRotaPresentation::accent(shift, m_data->presets));
    layer->schedule = ShiftFormatters::scheduleLabel(shift, m_clock);
    // The layer is in no layout, so it is fitted to the list's present size on every move and
    // raised above the cells.
    layer->setGeometry(rect());
    layer->raise();
    layer->show();
    // Once the layer is visible, show() does nothing, so each move has to ask for the repaint
    // itself.
    layer->update();
}

// Puts everything back to the state before a press; it runs on the left-button release of the held
// card, whether or not a drag took place.
void OfficeRotaDayList::endDrag()
{
    // The effect has to go before the pointer is cleared, or the card would stay faded. Setting
    // null makes the card delete its effect. The test covers a card destroyed while it was held.
    if (m_heldCard)
        m_heldCard->setGraphicsEffect(nullptr);
    m_heldCard.clear();
    m_drag.reset();
    m_dropCell = -1;
    m_dragLayer->hide();
}
