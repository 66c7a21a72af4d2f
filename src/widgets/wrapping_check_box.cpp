/*
 * Lays out and paints a check box whose label wraps. indicatorRect() and textRect() hold the
 * geometry, and the size hints, heightForWidth() and paintEvent() all use them, so the height
 * asked of the layout matches what is drawn. A change to spacing or text flags belongs in those
 * shared places.
 */
#include "widgets/wrapping_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace {

// The narrowest the text column may get; below it the words would break one per line.
constexpr int kWrappingCheckMinimumTextWidth = 120;
// Used both to measure and to draw; differing flags would break lines at different places and cut
// the text off.
constexpr int kWrappingCheckTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

} // namespace

WrappingCheckBox::WrappingCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
    // Preferred width lets a layout shrink the box below its one-line hint, which is when the text
    // wraps and the height has to follow the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text);
}

WrappingCheckBox::~WrappingCheckBox() = default;

// With a line height of 20 and an indicator 14 high, the top is 3; an indicator taller than the
// line stays at 0.
QRect WrappingCheckBox::indicatorRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
    const int height = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
    // Level with the first line of text.
    const int top = std::max(0, (fontMetrics().height() - height) / 2);
    return {0, top, side, height};
}

QRect WrappingCheckBox::textRect(int width) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int left = indicatorRect().width()
        + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    // Kept at 1 or more, so widths narrower than the indicator, including the 0 passed by
    // minimumSizeHint(), still give a valid column.
    const int textWidth = std::max(1, width - left);
    // The bounding height of 1 << 20 leaves the text practically unlimited room, so the width
    // alone decides how many lines it takes.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 1 << 20),
                                                    kWrappingCheckTextFlags, text());
    return {left, 0, textWidth, bounds.height()};
}

QSize WrappingCheckBox::sizeHint() const
{
    const int oneLine = fontMetrics().horizontalAdvance(text());
    // The extra 64 covers the label spacing with room to spare, so the text is measured unwrapped.
    const QRect text = textRect(indicatorRect().width() + oneLine + 64);
    // QRect::bottom() is top + height - 1, hence the + 1: a top of 3 and a height of 14 need 17
    // pixels.
    return {text.left() + oneLine + 2, std::max(text.height(), indicatorRect().bottom() + 1)};
}

QSize WrappingCheckBox::minimumSizeHint() const
{
    // The left edge does not depend on the width passed. Text 80 wide asks for a column of 82, and
    // text 500 wide asks for 120 and wraps.
    const int width = textRect(0).left()
        + std::min(kWrappingCheckMinimumTextWidth, fontMetrics().horizontalAdvance(text()) + 2);
    return {width, heightForWidth(width)};
}

int WrappingCheckBox::heightForWidth(int width) const
{
    return std::max(textRect(width).height(), indicatorRect().bottom() + 1);
}

// Takes in the wrapped lines and the empty space beside them, not just the area the style would
// count as clickable.
bool WrappingCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void WrappingCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The copy keeps the checked, enabled and hover state while its rectangle is narrowed to the
    // indicator.
    QStyleOptionButton indicator = option;
    indicator.rect = indicatorRect();
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
    const QRect text = textRect(width());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(text, kWrappingCheckTextFlags, this->text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // initFrom() sets the rectangle to the whole widget, so it is replaced to frame the text
        // only.
        focus.rect = text.adjusted(-2, -1, 2, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
