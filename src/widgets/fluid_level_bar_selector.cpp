/*
 * A slider-like control for picking one of a fixed list of fluid levels, with fuel and AdBlue
 * variants. A press or drag on the painted bar goes to touchAt(), which turns the position into a
 * stop index and emits stopChosen; the variants translate that index into a reading and emit
 * levelChosen. Nothing on this path changes the selection: it moves only through
 * setSelectedIndex() or a variant's setLevel(), which then refreshes header, labels and bar. Bar
 * and labels both take their positions from FluidLevelStops::stopX(), which keeps them in line as
 * long as they have the same width.
 */
#include "widgets/fluid_level_bar_selector.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "fleet/fluid_level_stops.h"
#include "widgets/office_style.h"

// The painted bar: track, fill to the selected stop, ticks and the marker.
class FluidLevelBar final : public QWidget
{
public:
    // The owner is also the parent, so Qt deletes the bar along with it. The bar keeps no copy of
    // the selection; the owner has to call update() when it changes.
    explicit FluidLevelBar(FluidLevelBarSelector &owner)
        : QWidget(&owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("levelBar"));
        setFixedHeight(FluidLevelBarSelector::barHeight);
        setMinimumWidth(120);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_owner.touchAt(event->position().x()); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A drag goes on delivering moves after the pointer has left the bar, so x can be negative
        // or larger than the width.
        if (event->buttons() & Qt::LeftButton)
            m_owner.touchAt(event->position().x());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int count = int(m_owner.m_stops.size());
        const double w = width();
        const double mid = height() / 2.0;
        const double left = FluidLevelStops::trackInset;
        const double right = w - FluidLevelStops::trackInset;
        QPainterPath track;
        // The track reaches 6 pixels, its corner radius, beyond the inset at each end, so the
        // round caps lie outside the span between the insets.
        track.addRoundedRect(QRectF(left - 6, mid - 6, right - left + 12, 12), 6, 6);
        painter.fillPath(track, AppPalette::workspace);
        painter.setPen(QPen(AppPalette::borderBlue, 1));
        painter.drawPath(track);
        if (m_owner.m_selected && count > 0) {
            const int index = FluidLevelStops::clampedIndex(*m_owner.m_selected, count);
            const double x = FluidLevelStops::stopX(index, count, w);
            QPainterPath fill;
            // The fill starts at the same cap as the track and ends 6 pixels past the stop. When x
            // equals left it is still 12 wide, a full dot rather than nothing.
            fill.addRoundedRect(QRectF(left - 6, mid - 6, x - left + 12, 12), 6, 6);
            painter.fillPath(fill, AppPalette::withOpacity(m_owner.m_accent, 0.85));
        }
        painter.setPen(QPen(AppPalette::slate, 1.5));
        for (int i = 0; i < count; ++i) {
            const double x = FluidLevelStops::stopX(i, count, w);
            painter.drawLine(QPointF(x, mid + 9), QPointF(x, mid + 14));
        }
        // Painted last so that the marker covers the fill and the top of its tick. With radius 11
        // and a pen of 3 it reaches 12.5 below the middle, while the tick runs from 9 to 14.
        if (m_owner.m_selected && count > 0) {
            const int index = FluidLevelStops::clampedIndex(*m_owner.m_selected, count);
            const double x = FluidLevelStops::stopX(index, count, w);
            painter.setPen(QPen(m_owner.m_accent, 3));
            painter.setBrush(AppPalette::white);
            painter.drawEllipse(QPointF(x, mid), 11, 11);
        }
    }

private:
    FluidLevelBarSelector &m_owner;
};

// The stop labels, each centred under its stop on the bar above (same width, no margins); one
// that would run past an end is moved in just far enough to show whole.
class FluidLevelStopLabels final : public QWidget
{
public:
    explicit FluidLevelStopLabels(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("levelStopLabels"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The order of the calls matters: place() puts the label at position i under stop i. The
    // parent set here also takes ownership of the label.
    void add(QLabel *label)
    {
        label->setParent(this);
        m_labels.append(label);
    }

    // Two lines of the largest label font.
    QSize sizeHint() const override
    {
        int line = fontMetrics().lineSpacing();
        for (const QLabel *label : m_labels)
            line = std::max(line, label->fontMetrics().lineSpacing());
        // A line spacing of 15 gives a height of 32. The height is fixed by the size policy, so a
        // label that wraps to two lines has its room from the start.
        return {120, 2 * line + 2};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Positions the labels by hand, as no layout manages them. It has to run again whenever the
    // width or a label's font changes, which is why both resizeEvent() and the selector's
    // refresh() call it.
    void place()
    {
        const int count = int(m_labels.size());
        const double w = width();
        // The room between neighbouring stops, so that labels never overlap.
        const double slot = count > 1 ? (w - 2 * FluidLevelStops::trackInset) / (count - 1) : w;
        for (int i = 0; i < count; ++i) {
            QLabel *label = m_labels[i];
            // The 4 extra pixels leave some slack around the measured text. A label wider than its
            // slot is cut to the slot and wraps instead.
            const int textWidth = label->fontMetrics().horizontalAdvance(label->text()) + 4;
            const int labelWidth = std::max(1, int(std::min<double>(textWidth, slot)));
            const double centre = FluidLevelStops::stopX(i, count, w);
            int left = int(std::lround(centre - labelWidth / 2.0));
            // In a width of 300, a label 60 wide centred at 15 would start at -15 and is moved to
            // 0; centred at 290 it would start at 260 and is moved to 240. The inner maximum keeps
            // the upper bound from dropping below 0, since std::clamp needs its bounds in order.
            left = std::clamp(left, 0, std::max(0, int(w) - labelWidth));
            label->setGeometry(left, 0, labelWidth, height());
        }
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    QList<QLabel *> m_labels;
};

FluidLevelBarSelector::FluidLevelBarSelector(QStringList stops, const QString &iconName,
                                             const QColor &accent, const QString &placeholder,
                                             QWidget *parent)
    : QWidget(parent)
    , m_stops(std::move(stops))
    , m_accent(accent)
    , m_placeholder(placeholder)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(MaterialIcons::label(iconName, 20, accent));
    m_header = new QLabel;
    m_header->setObjectName(QStringLiteral("levelHeaderLabel"));
    // "Slide marker to set AdBlue level" on one line made a phone's run-out form scroll sideways.
    m_header->setWordWrap(true);
    header->addWidget(m_header, 1);
    layout->addLayout(header);
    // The bar receives the selector while it is still being constructed, which works because its
    // constructor only stores the reference and sets the parent.
    auto *bar = new FluidLevelBar(*this);
    m_bar = bar;
    layout->addWidget(bar);
    auto *labels = new FluidLevelStopLabels;
    for (const QString &stop : m_stops) {
        auto *label = new QLabel(stop);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        labels->add(label);
        m_stopLabels.append(label);
    }
    m_labels = labels;
    layout->addWidget(labels);
    setFocusPolicy(Qt::StrongFocus);
    // Must stay last: refresh() uses the header, the bar and the labels without checking for null.
    refresh();
}

FluidLevelBarSelector::~FluidLevelBarSelector() = default;

// Emits no signal, so a handler of stopChosen can call it without starting a loop. The index is
// stored as given and passed through clampedIndex() where it is shown.
void FluidLevelBarSelector::setSelectedIndex(std::optional<int> index)
{
    m_selected = index;
    refresh();
}

QString FluidLevelBarSelector::headerText() const
{
    // The empty list is ruled out first because at() needs an existing element.
    if (!m_selected || m_stops.isEmpty())
        return m_placeholder;
    return m_stops.at(FluidLevelStops::clampedIndex(*m_selected, int(m_stops.size())));
}

// Only reports the stop; the marker stays where it is until someone sets the selection in answer.
// The x is in the bar's coordinates, hence the bar's own width.
void FluidLevelBarSelector::touchAt(double x)
{
    const std::optional<int> index
        = FluidLevelStops::stopIndexAt(x, m_bar->width(), int(m_stops.size()));
    if (index)
        emit stopChosen(*index);
}

void FluidLevelBarSelector::refresh()
{
    const QString text = headerText();
    m_header->setText(text);
    OfficeFonts::apply(m_header, 15, AppWeight::semiBold,
                       m_selected ? AppPalette::ink : AppPalette::slate);
    // Assistive technology hears a slider named by the header.
    setAccessibleName(text);
    m_bar->setAccessibleName(text);
    // -1 equals no label index, so without a selection all labels are drawn regular and slate.
    const int selected
        = m_selected ? FluidLevelStops::clampedIndex(*m_selected, int(m_stops.size())) : -1;
    for (int i = 0; i < m_stopLabels.size(); ++i) {
        OfficeFonts::apply(m_stopLabels[i], 12,
                           i == selected ? AppWeight::bold : AppWeight::regular,
                           i == selected ? m_accent : AppPalette::slate);
    }
    // The emphasised label is wider.
    static_cast<FluidLevelStopLabels *>(m_labels)->place();
    m_bar->update();
}

FuelLevelBarSelector::FuelLevelBarSelector(QWidget *parent)
    : FluidLevelBarSelector(FluidLevelStops::fuelLabels(), QStringLiteral("local_gas_station"),
                            AppPalette::amber, QStringLiteral("Slide marker to set fuel level"),
                            parent)
{
    setObjectName(QStringLiteral("fuelLevelSelector"));
    // An index for which fuelAt() has no reading is dropped here, so listeners of levelChosen
    // always receive a real level.
    connect(this, &FluidLevelBarSelector::stopChosen, this, [this](int index) {
        if (const std::optional<FuelLevelReading> level = FluidLevelStops::fuelAt(index))
            emit levelChosen(*level);
    });
}

FuelLevelBarSelector::~FuelLevelBarSelector() = default;

void FuelLevelBarSelector::setLevel(std::optional<FuelLevelReading> level)
{
    // Only the stop index is kept, not the reading itself; level() builds its answer from that
    // index again.
    setSelectedIndex(FluidLevelStops::fuelIndexOf(level));
}

std::optional<FuelLevelReading> FuelLevelBarSelector::level() const
{
    return selectedIndex() ? FluidLevelStops::fuelAt(*selectedIndex()) : std::nullopt;
}

AdBlueLevelBarSelector::AdBlueLevelBarSelector(QWidget *parent)
    : FluidLevelBarSelector(FluidLevelStops::adBlueLabels(), QStringLiteral("water_drop"),
                            AppPalette::brandBlue,
                            QStringLiteral("Slide marker to set AdBlue level"), parent)
{
    setObjectName(QStringLiteral("adBlueLevelSelector"));
    // The same translation as for fuel, but through the AdBlue functions; labels, index lookup and
    // reading lookup must agree on the order of the stops.
    connect(this, &FluidLevelBarSelector::stopChosen, this, [this](int index) {
        if (const std::optional<AdBlueLevelReading> level = FluidLevelStops::adBlueAt(index))
            emit levelChosen(*level);
    });
}

AdBlueLevelBarSelector::~AdBlueLevelBarSelector() = default;

void AdBlueLevelBarSelector::setLevel(std::optional<AdBlueLevelReading> level)
{
    setSelectedIndex(FluidLevelStops::adBlueIndexOf(level));
}

std::optional<AdBlueLevelReading> AdBlueLevelBarSelector::level() const
{
    // No selection gives no reading, so a caller can tell an untouched selector from one set to
    // its first stop.
    return selectedIndex() ? FluidLevelStops::adBlueAt(*selectedIndex()) : std::nullopt;
}
