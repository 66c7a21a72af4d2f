/*
 * Draws the loading, empty and error card, its spinner and the pill that status badges build on.
 * The card's row of widgets is assembled first and handed to the SurfaceCard base, and the code
 * here does not alter it afterwards. The spinner drives itself: a timer advances an angle and asks
 * for a repaint, and painting reads that angle. A badge's child labels show the foreground colour,
 * while its own painting puts fill and border behind them.
 */
#include "widgets/async_state_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>

#include "widgets/office_style.h"

namespace {
// When loading is set, the icon is ignored and the spinner takes its place. The row comes back
// without a parent, so the caller has to give it one.
QWidget *stateCardRow(const QString &icon, const QString &message, bool loading)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    if (loading) {
        auto *spinner = new ProgressSpinner(22, 2, AppPalette::brandBlue);
        spinner->setObjectName(QStringLiteral("loadingSpinner"));
        layout->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        auto *tile = new QLabel;
        tile->setObjectName(QStringLiteral("stateIconLabel"));
        tile->setFixedSize(44, 44);
        tile->setAlignment(Qt::AlignCenter);
        tile->setFont(MaterialIcons::font(24));
        tile->setText(icon);
        tile->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 14px; }")
                .arg(AppPalette::css(AppPalette::brandBlue),
                     AppPalette::css(AppPalette::paleBlue)));
        layout->addWidget(tile, 0, Qt::AlignVCenter);
    }
    if (!message.isEmpty()) {
        auto *text = new QLabel(message);
        text->setObjectName(QStringLiteral("stateMessageLabel"));
        text->setWordWrap(true);
        OfficeFonts::apply(text, AppType::body, AppWeight::semiBold, AppPalette::slate);
        layout->addWidget(text, 1);
    } else {
        layout->addStretch(1);
    }
    return row;
}
} // namespace

AsyncStateCard::AsyncStateCard(const QString &icon, const QString &message, bool loading,
                               QWidget *parent)
    : SurfaceCard(stateCardRow(icon, message, loading), QMargins(16, 16, 16, 16), 20, parent)
    , m_loading(loading)
    , m_message(message)
{
    setObjectName(QStringLiteral("asyncStateCard"));
}

AsyncStateCard::~AsyncStateCard() = default;

ProgressSpinner::ProgressSpinner(int size, int stroke, QColor color, QWidget *parent)
    : QWidget(parent)
    , m_stroke(stroke)
    , m_color(std::move(color))
{
    setFixedSize(size, size);
    // A tick every 40 ms turns the arc by 12 degrees, so a full turn takes 30 ticks, about 1.2
    // seconds.
    m_timerId = startTimer(40);
}

ProgressSpinner::~ProgressSpinner() = default;

void ProgressSpinner::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // Half the pen lies outside the arc's path, so the rectangle shrinks by that half plus one
    // pixel: a stroke of 2 gives an inset of 2, and a 22-pixel spinner draws on an 18 by 18 path.
    const qreal inset = m_stroke / 2.0 + 1;
    // Qt counts arc angles anticlockwise in sixteenths of a degree; the minus sign makes the arc
    // turn clockwise, and 270 degrees leave a quarter open.
    painter.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -m_angle * 16, 270 * 16);
}

void ProgressSpinner::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return;
    m_angle = (m_angle + 12) % 360;
    update();
}

StatusBadgeColors StatusBadgeColors::fromTone(const QColor &foreground)
{
    return {foreground, AppPalette::statusBackground(foreground),
            AppPalette::statusBorder(foreground)};
}

StatusBadgeColors StatusBadgeColors::grey(const QColor &onSurfaceVariant)
{
    return {onSurfaceVariant, AppPalette::withOpacity(onSurfaceVariant, 0.1),
            AppPalette::withOpacity(onSurfaceVariant, 0.28)};
}

StatusBadge::StatusBadge(const QString &label, const QString &icon, StatusBadgeColors colors,
                         QWidget *parent)
    : QFrame(parent)
    , m_label(label)
    , m_colors(std::move(colors))
{
    setObjectName(QStringLiteral("statusBadge"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    // A badge without an icon is its label alone.
    if (!icon.isEmpty())
        layout->addWidget(MaterialIcons::label(icon, 16, m_colors.foreground));
    auto *text = new QLabel(label);
    text->setObjectName(QStringLiteral("badgeLabel"));
    // Reads m_colors because the colors parameter was moved from in the initialiser list.
    OfficeFonts::apply(text, AppType::caption, AppWeight::bold, m_colors.foreground);
    layout->addWidget(text);
    // The size hint is the upper limit, so a layout cannot stretch the pill across a row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

StatusBadge::~StatusBadge() = default;

void StatusBadge::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel border on whole pixels; a 28-pixel badge gets bounds
    // 27 high and a radius of 13.5, so its ends are half circles.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = bounds.height() / 2;
    painter.setPen(QPen(m_colors.border, 1));
    painter.setBrush(m_colors.fill);
    painter.drawRoundedRect(bounds, radius, radius);
}
