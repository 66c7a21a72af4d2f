#include "widgets/office_tinted_row.h"

#include <QLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "widgets/office_style.h"

OfficeTintedTapRow::OfficeTintedTapRow(QColor tint, QWidget *parent)
    : QAbstractButton(parent)
    , m_tint(tint)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A button's background role is Button, which its children inherit and from which each
    // label takes the button text role as its foreground: every label in the row would turn
    // black whatever colour it was given. The row paints its own tint, not the role.
    setBackgroundRole(QPalette::Window);
}

OfficeTintedTapRow::~OfficeTintedTapRow() = default;

namespace {

// A missing tint is the other one, fully transparent, so a tint fades in or out rather than
// passing through black.
QColor officeTintOrClear(const QColor &tint, const QColor &other)
{
    if (tint.isValid())
        return tint;
    if (!other.isValid())
        return {};
    QColor clear = other;
    clear.setAlpha(0);
    return clear;
}

} // namespace

QColor OfficeTintedTapRow::shownTint() const
{
    if (m_progress >= 1 || m_from == m_tint)
        return m_tint;
    const QColor from = officeTintOrClear(m_from, m_tint);
    const QColor to = officeTintOrClear(m_tint, m_from);
    const auto mix = [this](float a, float b) { return a + (b - a) * float(m_progress); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

void OfficeTintedTapRow::setTint(QColor tint)
{
    if (tint == m_tint)
        return;
    m_from = shownTint();
    m_tint = tint;
    m_progress = 0;
    if (!m_change) {
        m_change = new QVariantAnimation(this);
        m_change->setStartValue(0.0);
        m_change->setEndValue(1.0);
        m_change->setDuration(int(tintChange.count()));
        connect(m_change, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
    }
    m_change->stop();
    m_change->start();
    update();
}

void OfficeTintedTapRow::setBottomRule(bool shown)
{
    m_bottomRule = shown;
    update();
}

QSize OfficeTintedTapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize OfficeTintedTapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void OfficeTintedTapRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor tint = shownTint();
    if (tint.isValid())
        painter.fillRect(rect(), tint);
    if (isDown())
        painter.fillRect(rect(), AppPalette::withOpacity(AppPalette::brandBlue, 0.06));
    if (m_bottomRule)
        painter.fillRect(QRect(0, height() - 1, width(), 1), AppPalette::borderBlue);
}
